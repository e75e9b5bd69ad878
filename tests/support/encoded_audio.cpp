/*
 * Builds a stereo tone already rounded to 16-bit steps and stores such samples through libsndfile
 * in the format that the audio type selects. Samples travel as interleaved floats and become
 * shorts just before writing, so the lossless formats give the generated values back exactly. The
 * two functions share no state.
 */
#include "support/encoded_audio.h"

#include <sndfile.h>

#include <cmath>
#include <numbers>

namespace testing_support {

std::vector<float> StereoTestSignal(std::size_t frames, int rate) {
  std::vector<float> samples(frames * 2);
  for (std::size_t f = 0; f < frames; ++f) {
    const double t = double(f) / rate;
    const double swell = 0.6 + 0.3 * std::sin(2 * std::numbers::pi * 0.5 * t);
    const double left = swell * std::sin(2 * std::numbers::pi * 440 * t);
    const double right = 0.5 * swell * std::sin(2 * std::numbers::pi * 660 * t + 1);
    // The swell peaks at 0.9, so the rounded value fits 16 bits, and dividing by a power of two
    // keeps it exact as a float.
    samples[2 * f] = float(std::lrint(left * 32767) / 32768.0);
    samples[2 * f + 1] = float(std::lrint(right * 32767) / 32768.0);
  }
  return samples;
}

bool WriteEncodedAudio(const std::string& path, engine::AudioType type, const std::vector<float>& samples, int rate) {
  int format = 0;
  switch (type) {
    case engine::AudioType::Wav:
      format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
      break;
    case engine::AudioType::Flac:
      format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
      break;
    case engine::AudioType::OggVorbis:
      format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
      break;
    case engine::AudioType::Opus:
      format = SF_FORMAT_OGG | SF_FORMAT_OPUS;
      break;
    default:
      return false;
  }
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  // As 16-bit values, so that the decoder's 1/32768 scale gives back the very floats given.
  std::vector<short> pcm(samples.size());
  // A sample of 1.0 scales to 32768, one more than a short holds, and is clamped to 32767.
  for (std::size_t i = 0; i < samples.size(); ++i)
    pcm[i] = static_cast<short>(std::lrint(std::fmax(-32768.0, std::fmin(32767.0, samples[i] * 32768.0))));
  const auto frames = static_cast<sf_count_t>(samples.size() / 2);
  const bool written = sf_writef_short(file, pcm.data(), frames) == frames;
  // Closing comes first in the condition, so the file is closed even after a short write.
  return sf_close(file) == 0 && written;
}

}  // namespace testing_support
