#pragma once
// Audio files of every kind the engine decodes, written with libsndfile from one test signal
// whose left and right channels differ (a 440 Hz tone on the left, 660 Hz on the right, each
// with a slow swell), so a decoder that swaps, mixes or shifts channels is caught.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/audio/audio_decoder.h"

namespace testing_support {

// Interleaved stereo, every value a whole multiple of 1/32768 so 16-bit files hold it exactly.
std::vector<float> StereoTestSignal(std::size_t frames, int rate);

// Writes interleaved stereo `samples` at `rate` as 16-bit WAV or FLAC, Ogg Vorbis or Opus (Opus
// takes 8, 12, 16, 24 or 48 kHz only). False when libsndfile refuses.
bool WriteEncodedAudio(const std::string& path, engine::AudioType type, const std::vector<float>& samples, int rate);

}  // namespace testing_support
