#pragma once
// Signal helpers for audio tests: reference tones, levels and frequency estimates.
#include <cstddef>
#include <span>
#include <vector>

#include "engine/audio/sound_clip.h"

namespace testing_support {

// A clip of `seconds` holding a sine of `hz` at `amplitude` (same on every channel).
engine::SoundClipPtr SineClip(double hz, double seconds, float amplitude = 0.5f, int channels = 2,
                              int frequency = 44100);
// A stereo clip with a sine of `leftHz` on the left and one of `rightHz` on the right.
engine::SoundClipPtr TwoToneClip(double leftHz, double rightHz, double seconds, float leftAmplitude = 0.4f,
                                 float rightAmplitude = 0.3f, int frequency = 44100);
// Stereo test music whose channels differ: a 441 Hz sine at 0.4 on the left, 663 Hz at 0.3 on the
// right (a jump that is not a whole number of either period shows on both, differently).
engine::SoundClipPtr TwoTonesClip(double seconds, int frequency = 44100);
// A clip whose every sample is `value`.
engine::SoundClipPtr ConstantClip(float value, size_t frames, int channels = 2, int frequency = 44100);
// A clip whose frame i holds (i + 1) / frames on every channel: the output names the position.
engine::SoundClipPtr RampClip(size_t frames, int channels = 2, int frequency = 44100);

// One channel of interleaved stereo.
std::vector<float> Channel(std::span<const float> interleaved, int channel, int channels = 2);
double Rms(std::span<const float> samples);
double PeakAbs(std::span<const float> samples);
double Db(double ratio);
// Amplitude of the component at `hz` (single-bin DFT with a Hann window): a sine of amplitude A
// reads A.
double ToneAmplitude(std::span<const float> samples, double hz, double sampleRate = 44100);
// Frequency from rising zero crossings (interpolated), for clean tones.
double ZeroCrossingHz(std::span<const float> samples, double sampleRate = 44100);
// Largest |x[n] - x[n-1]|.
double MaxStep(std::span<const float> samples);

}  // namespace testing_support
