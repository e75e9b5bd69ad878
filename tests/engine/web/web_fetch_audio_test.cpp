/*
 * Checks that a fetched local file can be turned into a sound clip, either when the clip is asked
 * for or by a fetch created for audio. The fixture writes a generated tone and a text file, and
 * the tests step frames until a fetch is done before they read its clip. Transfer errors and
 * decoding errors are read separately, so a body can arrive intact and still give no clip.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/audio/sound_clip.h"
#include "engine/web/web_fetch.h"
#include "engine/web/web_system.h"
#include "frame_steps.h"

namespace {

using engine::AudioType;
using engine::WebFetch;

// A 16-bit PCM WAV file of `frames` stereo frames at 44100 Hz.
std::string WavBytes(uint32_t frames) {
  std::string out;
  // Appends the low bytes of a value, lowest first, as WAV requires: put(44100, 4) writes 44 AC 00
  // 00 in hex.
  auto put = [&](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
  };
  // A frame is two channels of two bytes each, so 4410 frames take 17640 bytes.
  const uint32_t dataBytes = frames * 4;
  out += "RIFF";
  // The RIFF size leaves out its own tag and size field: 44 header bytes minus 8 is 36, plus the
  // samples, which gives 17676 for 4410 frames.
  put(36 + dataBytes, 4);
  out += "WAVEfmt ";
  // The format block: its length of 16, PCM, two channels, sample rate, bytes per second, bytes
  // per frame and bits per sample.
  put(16, 4);
  put(1, 2);
  put(2, 2);
  put(44100, 4);
  put(44100 * 4, 4);
  put(4, 2);
  put(16, 2);
  out += "data";
  put(dataBytes, 4);
  // The cast wraps the rising values at 16 bits, so any frame count gives valid samples.
  for (uint32_t i = 0; i < frames * 2; ++i) put(static_cast<uint16_t>(i * 37), 2);
  return out;
}

class WebFetchAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("webfetch-audio-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    wavPath_ = (dir_ / "Set 1 tone.wav").string();
    std::ofstream(wavPath_, std::ios::binary) << WavBytes(4410);
    textPath_ = (dir_ / "notes.wav").string();
    // Carries the .wav extension on purpose: decoding has to fail on the content, not on the name.
    std::ofstream(textPath_) << "not audio at all";
  }
  void TearDown() override {
    // Ends running fetches before the folder they read from is deleted.
    web_.Shutdown();
    std::filesystem::remove_all(dir_);
  }

  engine::WebSystem web_;
  std::filesystem::path dir_;
  std::string wavPath_;
  std::string textPath_;
};

TEST_F(WebFetchAudioTest, DecodesTheBodyIntoANamedClip) {
  WebFetch fetch("file://" + wavPath_);
  EXPECT_EQ(fetch.audioClip(AudioType::Wav), nullptr);  // not arrived yet
  ASSERT_TRUE(web_test::StepFramesUntilDone(web_, fetch));
  const engine::SoundClipPtr clip = fetch.audioClip(AudioType::Wav);
  ASSERT_NE(clip, nullptr) << fetch.audioError();
  // The name is the file name without its folder and extension, spaces kept.
  EXPECT_EQ(clip->name(), "Set 1 tone");
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frequency(), 44100);
  // Samples are counted per channel: 4410 at 44100 Hz last 0.1 seconds.
  EXPECT_EQ(clip->samples(), 4410u);
  EXPECT_DOUBLE_EQ(clip->length(), 0.1);
  // Asking again must return the same clip object, not a newly decoded one.
  EXPECT_EQ(fetch.audioClip(AudioType::Wav), clip);
}

TEST_F(WebFetchAudioTest, BackgroundDecodingFinishesBeforeDone) {
  WebFetch fetch = WebFetch::Audio("file://" + wavPath_, AudioType::Wav);
  ASSERT_TRUE(web_test::StepFramesUntilDone(web_, fetch));
  EXPECT_EQ(fetch.error(), "");
  const engine::SoundClipPtr clip = fetch.audioClip(AudioType::Wav, true);
  ASSERT_NE(clip, nullptr) << fetch.audioError();
  EXPECT_EQ(clip->samples(), 4410u);
  EXPECT_EQ(fetch.audioClip(AudioType::Wav), clip);

  // Dropped while its worker may still be decoding: nothing is published, nothing leaks.
  for (int i = 0; i < 5; ++i) {
    WebFetch dropped = WebFetch::Audio("file://" + wavPath_, AudioType::Wav);
    web_.BeginFrame();
  }
  // TearDown calls this once more, so a second shutdown has to be harmless.
  web_.Shutdown();
}

TEST_F(WebFetchAudioTest, UndecodableAndFailedBodiesGiveNoClip) {
  WebFetch text("file://" + textPath_);
  ASSERT_TRUE(web_test::StepFramesUntilDone(web_, text));
  // The transfer itself worked, so only audioError reports the problem.
  EXPECT_EQ(text.error(), "");
  EXPECT_EQ(text.audioClip(AudioType::Wav), nullptr);
  EXPECT_NE(text.audioError(), "");

  WebFetch background = WebFetch::Audio("file://" + textPath_, AudioType::Wav);
  ASSERT_TRUE(web_test::StepFramesUntilDone(web_, background));
  EXPECT_EQ(background.audioClip(AudioType::Wav), nullptr);
  EXPECT_NE(background.audioError(), "");

  WebFetch missing = WebFetch::Audio("file://" + wavPath_ + ".gone", AudioType::Wav);
  ASSERT_TRUE(web_test::StepFramesUntilDone(web_, missing));
  EXPECT_NE(missing.error(), "");
  EXPECT_EQ(missing.audioClip(AudioType::Wav), nullptr);
}

}  // namespace
