// FLAC, Ogg Vorbis and Opus files decode to the audio of the WAV they were made from: FLAC
// exactly, the lossy two within a tolerance, each channel its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/audio_decoder.h"
#include "engine/audio/audio_length.h"
#include "support/encoded_audio.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

std::vector<unsigned char> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// All samples, interleaved. samples() counts frames, so the buffer needs that number times the
// channels; 66150 stereo frames need 132300 floats.
std::vector<float> Samples(const SoundClip& clip) {
  std::vector<float> out(clip.samples() * size_t(clip.channels()));
  clip.GetData(out.data(), clip.samples(), 0);
  return out;
}

// Root mean square of (decoded - reference) over one channel, as a fraction of the reference's.
double RelativeError(const std::vector<float>& decoded, const std::vector<float>& reference, int channel) {
  // Expects interleaved stereo: it starts at the channel's index, moves on by two and stops at the
  // shorter of the two. Both sums cover the same samples, so their count cancels out. A reference
  // of 0.5 decoded as 0.49 throughout gives 0.02. The reference channel must not be silent, or the
  // level divides by zero.
  double error = 0, level = 0;
  for (size_t i = size_t(channel); i < reference.size() && i < decoded.size(); i += 2) {
    error += (decoded[i] - reference[i]) * (decoded[i] - reference[i]);
    level += reference[i] * reference[i];
  }
  return std::sqrt(error / level);
}

struct FormatCase {
  // Serves both as the file extension, from which the type is found again, and as the name of the
  // test case.
  const char* name;
  AudioType type;
  int rate;
  double tolerance;  // relative error per channel; 0 means sample-exact
};

class AudioFormatsTest : public ::testing::TestWithParam<FormatCase> {
 protected:
  void SetUp() override {
    // Each case uses the same folder, which works because TearDown empties it after every one,
    // also when an ASSERT ends the test early.
    folder = fs::temp_directory_path() / ("twindeck-formats-" + std::to_string(::getpid()));
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder;
};

TEST_P(AudioFormatsTest, DecodesToTheSamplesOfTheWavItCameFrom) {
  const FormatCase& c = GetParam();
  // One and a half seconds: 66150 frames at 44100 Hz, 72000 at 48000 Hz. Multiplying before
  // dividing keeps it whole.
  const size_t frames = size_t(c.rate) * 3 / 2;
  const std::vector<float> signal = testing_support::StereoTestSignal(frames, c.rate);
  const fs::path wav = folder / "source.wav", encoded = folder / (std::string("song.") + c.name);
  ASSERT_TRUE(testing_support::WriteEncodedAudio(wav.string(), AudioType::Wav, signal, c.rate));
  ASSERT_TRUE(testing_support::WriteEncodedAudio(encoded.string(), c.type, signal, c.rate));

  const DecodedAudio reference = DecodeAudio(ReadFile(wav), AudioType::Wav, "source");
  ASSERT_TRUE(reference.clip) << reference.error;
  // Once the WAV is shown to return the signal unchanged, the signal itself can stand as the
  // reference for the encoded file.
  ASSERT_EQ(Samples(*reference.clip), signal);
  // By its extension and by its leading bytes alike.
  for (const AudioType type : {AudioTypeFromExtension(encoded.string()), AudioType::Unknown}) {
    const DecodedAudio decoded = DecodeAudio(ReadFile(encoded), type, "song");
    ASSERT_TRUE(decoded.clip) << decoded.error;
    EXPECT_TRUE(decoded.warning.empty()) << decoded.warning;
    EXPECT_EQ(decoded.clip->channels(), 2);
    EXPECT_EQ(decoded.clip->frequency(), c.rate);
    // Exact for the lossy formats too, so whatever padding their encoders add must be gone.
    EXPECT_EQ(decoded.clip->samples(), frames);
    const std::vector<float> samples = Samples(*decoded.clip);
    if (c.tolerance == 0) {
      EXPECT_EQ(samples, signal);
    } else {
      // Each channel is held to the limit alone, so a good one cannot hide a bad one.
      EXPECT_LT(RelativeError(samples, signal, 0), c.tolerance);
      EXPECT_LT(RelativeError(samples, signal, 1), c.tolerance);
    }
  }

  const AudioLength length = MeasureAudioFile(encoded.string(), c.type);
  ASSERT_TRUE(length.error.empty()) << length.error;
  // The length must be right to less than a frame, which lasts about 2e-5 s.
  EXPECT_NEAR(length.seconds, 1.5, 1e-9);
  // Another format's name is not believed.
  EXPECT_FALSE(MeasureAudioFile(encoded.string(), AudioType::Wav).error.empty());
}

// Opus is tested at 48000 Hz, the rate its decoder works at; the tolerance of 0.05 lets the error
// reach five percent of the signal's level.
INSTANTIATE_TEST_SUITE_P(, AudioFormatsTest,
                         ::testing::Values(FormatCase{"flac", AudioType::Flac, 44100, 0},
                                           FormatCase{"ogg", AudioType::OggVorbis, 44100, 0.05},
                                           FormatCase{"opus", AudioType::Opus, 48000, 0.05}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AudioFormatsNamesTest, OpusIsKnownByItsExtension) {
  EXPECT_EQ(AudioTypeFromExtension("/music/Set 1/intro.OPUS"), AudioType::Opus);
  EXPECT_STREQ(AudioTypeName(AudioType::Opus), "Opus");
  // With neither a known type nor a file to open, the length stays at zero.
  EXPECT_EQ(MeasureAudioFile("/nonexistent/x.opus", AudioType::Unknown).seconds, 0);
}

}  // namespace
