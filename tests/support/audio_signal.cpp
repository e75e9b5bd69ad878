/*
 * Generates reference clips in memory and measures rendered samples, so that audio tests can
 * compare what they put in with what comes out. The generators fill interleaved float buffers and
 * hand them to SoundClip::CreateFloat. The measuring functions take a plain span and treat it as
 * one signal, so interleaved output normally goes through Channel first. Nothing here keeps state
 * between calls.
 */
#include "support/audio_signal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace testing_support {

engine::SoundClipPtr SineClip(double hz, double seconds, float amplitude, int channels, int frequency) {
  // The cast truncates, so a fractional last frame is dropped; 0.5 s at 44100 gives 22050 frames.
  const size_t frames = size_t(seconds * frequency);
  std::vector<float> data(frames * size_t(channels));
  for (size_t i = 0; i < frames; ++i) {
    const float v = amplitude * float(std::sin(2.0 * std::numbers::pi * hz * double(i) / frequency));
    for (int c = 0; c < channels; ++c) data[i * size_t(channels) + size_t(c)] = v;
  }
  return engine::SoundClip::CreateFloat("sine", std::move(data), channels, frequency);
}

engine::SoundClipPtr TwoToneClip(double leftHz, double rightHz, double seconds, float leftAmplitude,
                                 float rightAmplitude, int frequency) {
  const size_t frames = size_t(seconds * frequency);
  std::vector<float> data(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    const double t = double(i) / frequency;
    data[2 * i] = leftAmplitude * float(std::sin(2.0 * std::numbers::pi * leftHz * t));
    data[2 * i + 1] = rightAmplitude * float(std::sin(2.0 * std::numbers::pi * rightHz * t));
  }
  return engine::SoundClip::CreateFloat("two tones", std::move(data), 2, frequency);
}

engine::SoundClipPtr TwoTonesClip(double seconds, int frequency) {
  return TwoToneClip(441.0, 663.0, seconds, 0.4f, 0.3f, frequency);
}

engine::SoundClipPtr ConstantClip(float value, size_t frames, int channels, int frequency) {
  return engine::SoundClip::CreateFloat("constant", std::vector<float>(frames * size_t(channels), value), channels,
                                        frequency);
}

// With 4 frames the values are 0.25, 0.5, 0.75 and 1, so no frame is 0 and silence can't be
// mistaken for a position.
engine::SoundClipPtr RampClip(size_t frames, int channels, int frequency) {
  std::vector<float> data(frames * size_t(channels));
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) data[i * size_t(channels) + size_t(c)] = float(i + 1) / float(frames);
  return engine::SoundClip::CreateFloat("ramp", std::move(data), channels, frequency);
}

std::vector<float> Channel(std::span<const float> interleaved, int channel, int channels) {
  std::vector<float> out;
  out.reserve(interleaved.size() / size_t(channels));
  // Starts at the channel's own offset and strides by the channel count: channel 1 of 2 reads
  // indices 1, 3, 5.
  for (size_t i = size_t(channel); i < interleaved.size(); i += size_t(channels)) out.push_back(interleaved[i]);
  return out;
}

double Rms(std::span<const float> s) {
  if (s.empty()) return 0;
  double sum = 0;
  for (float v : s) sum += double(v) * v;
  return std::sqrt(sum / double(s.size()));
}

double PeakAbs(std::span<const float> s) {
  double peak = 0;
  for (float v : s) peak = std::max(peak, double(std::fabs(v)));
  return peak;
}

// The floor keeps log10 away from zero, so silence reads -240 dB instead of minus infinity; a
// ratio of 0.5 reads about -6 dB.
double Db(double ratio) { return 20.0 * std::log10(std::max(ratio, 1e-12)); }

double ToneAmplitude(std::span<const float> s, double hz, double sampleRate) {
  const size_t n = s.size();
  if (n < 2) return 0;
  double re = 0, im = 0, wsum = 0;
  for (size_t i = 0; i < n; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(n - 1));
    const double phase = 2.0 * std::numbers::pi * hz * double(i) / sampleRate;
    re += w * s[i] * std::cos(phase);
    im -= w * s[i] * std::sin(phase);
    wsum += w;
  }
  // Dividing by the window's sum undoes its attenuation, and the 2 restores the half of a real
  // sine's amplitude that sits at the negative frequency.
  return 2.0 * std::hypot(re, im) / wsum;
}

double ZeroCrossingHz(std::span<const float> s, double sampleRate) {
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      // Straight-line interpolation between the two samples: -0.1 followed by 0.3 crosses a
      // quarter of the way along. The strict test on the earlier sample keeps the divisor above
      // zero.
      const double t = double(i - 1) + double(-s[i - 1]) / double(s[i] - s[i - 1]);
      if (first < 0) first = t;
      last = t;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  // N crossings enclose N - 1 periods: 11 crossings spread over 1000 samples at 44100 give 441 Hz.
  return (crossings - 1) * sampleRate / (last - first);
}

// A clean 441 Hz sine at 0.4 moves at most about 0.025 per sample at 44100, so a click stands out
// as a larger step.
double MaxStep(std::span<const float> s) {
  double step = 0;
  for (size_t i = 1; i < s.size(); ++i) step = std::max(step, double(std::fabs(s[i] - s[i - 1])));
  return step;
}

}  // namespace testing_support
