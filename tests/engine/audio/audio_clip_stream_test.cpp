// A long file streamed from disk gives the samples a whole decode gives: read in order through a
// ring that slides many times, after a far seek, and through a voice. A stalled reader gives
// counted silence, never a crash.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_decoder.h"
#include "engine/audio/clip_stream.h"
#include "engine/core/log.h"
#include "support/audio_world.h"
#include "support/encoded_audio.h"
#include "support/temp_folder.h"

namespace {

using namespace engine;

constexpr int kRate = 44100;
constexpr size_t kFrames = size_t(kRate) * 12;  // 12 s: the small ring below slides 15 times
constexpr size_t kBlock = 256;

ClipStream::Options SmallRing() {
  ClipStream::Options options;
  options.ringFrames = size_t(1) << 16;
  options.chunkFrames = 2048;
  return options;
}

std::vector<float> WholeDecode(const std::string& path, AudioType type) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
  const DecodedAudio decoded = DecodeAudio(bytes, type, "whole");
  if (!decoded.clip) return {};
  std::vector<float> samples(decoded.clip->samples() * 2);
  decoded.clip->GetData(samples.data(), decoded.clip->samples(), 0);
  return samples;
}

// The worker fills the ring at its own pace: a read waits until the ring holds it.
bool WaitUntilHeld(const ClipStream& stream, size_t offset, size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!stream.Holds(offset, count))
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    else
      std::this_thread::yield();
  return true;
}

// Reads [offset, offset + count) once the ring holds it and compares it with the whole decode.
void ExpectStreamed(ClipStream& stream, const std::vector<float>& whole, size_t offset, size_t count) {
  std::vector<float> left(kBlock), right(kBlock);
  for (size_t at = offset; at < offset + count; at += kBlock) {
    const size_t n = std::min(kBlock, offset + count - at);
    ASSERT_TRUE(WaitUntilHeld(stream, at, n)) << "frame " << at;
    stream.ReadStereo(at, n, left.data(), right.data());
    for (size_t i = 0; i < n; ++i) {
      ASSERT_EQ(left[i], whole[2 * (at + i)]) << "left, frame " << at + i;
      ASSERT_EQ(right[i], whole[2 * (at + i) + 1]) << "right, frame " << at + i;
    }
  }
}

struct StreamCase {
  const char* name;
  AudioType type;
};

class AudioClipStreamTest : public ::testing::TestWithParam<StreamCase> {
 protected:
  void SetUp() override {
    const StreamCase& c = GetParam();
    const std::vector<float> signal = testing_support::StereoTestSignal(kFrames, kRate);
    path = folder / (std::string("long.") + c.name);
    if (c.type == AudioType::Mpeg) {
      const std::string wav = folder / "source.wav";
      ASSERT_TRUE(testing_support::WriteEncodedAudio(wav, AudioType::Wav, signal, kRate));
      if (std::system(("lame --quiet -b 128 '" + wav + "' '" + path + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "the lame encoder is not installed";
    } else {
      ASSERT_TRUE(testing_support::WriteEncodedAudio(path, c.type, signal, kRate));
    }
    whole = WholeDecode(path, c.type);
    ASSERT_FALSE(whole.empty());
    std::string error;
    stream = ClipStream::Open(path, c.type, error, SmallRing());
    ASSERT_TRUE(stream) << error;
    ASSERT_EQ(stream->frames() * 2, whole.size());
  }

  testing_support::TempFolder folder;
  std::string path;
  std::vector<float> whole;
  std::unique_ptr<ClipStream> stream;
};

TEST_P(AudioClipStreamTest, StreamsTheSamplesOfAWholeDecode) {
  ExpectStreamed(*stream, whole, 0, stream->frames());
  EXPECT_EQ(stream->underruns(), 0u);
  // Another thread's reads come from the file, and leave the ring alone.
  std::vector<float> read(whole.size());
  ASSERT_TRUE(stream->Read(read.data(), stream->frames(), 0));
  EXPECT_EQ(read, whole);
  EXPECT_FALSE(stream->Read(read.data(), 2, stream->frames() - 1));
}

TEST_P(AudioClipStreamTest, AFarSeekLandsSampleExact) {
  ExpectStreamed(*stream, whole, 0, 4 * kBlock);
  const size_t far = stream->frames() - size_t(kRate) * 2 + 17;
  stream->Prefetch(far);
  ExpectStreamed(*stream, whole, far, size_t(kRate));
  // A scratch back stays in the ring; a jump to the start refills it.
  ExpectStreamed(*stream, whole, far + size_t(kRate) - 16384, kBlock);
  stream->Prefetch(3);
  ExpectStreamed(*stream, whole, 3, 8 * kBlock);
  std::vector<float> read(2 * kBlock);
  ASSERT_TRUE(stream->Read(read.data(), kBlock, far));
  EXPECT_TRUE(std::equal(read.begin(), read.end(), whole.begin() + std::ptrdiff_t(2 * far)));
}

INSTANTIATE_TEST_SUITE_P(, AudioClipStreamTest,
                         ::testing::Values(StreamCase{"wav", AudioType::Wav}, StreamCase{"flac", AudioType::Flac},
                                           StreamCase{"mp3", AudioType::Mpeg}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AudioClipStreamStallTest, AStalledReaderGivesCountedSilence) {
  testing_support::TempFolder folder;
  const std::string path = folder / "long.wav";
  ASSERT_TRUE(testing_support::WriteEncodedAudio(path, AudioType::Wav,
                                                 testing_support::StereoTestSignal(kRate * 2, kRate), kRate));
  std::atomic<bool> go{false};
  ClipStream::Options options = SmallRing();
  options.beforeDecode = [&go] { go.wait(false); };
  std::string error;
  auto stream = ClipStream::Open(path, AudioType::Wav, error, options);
  ASSERT_TRUE(stream) << error;

  EXPECT_EQ(stream->SampleAt(5000, 1), 0.0f);
  EXPECT_EQ(stream->underruns(), 1u);
  std::vector<float> left(kBlock, 7.0f), right(kBlock, 7.0f);
  stream->ReadStereo(1000, kBlock, left.data(), right.data());
  EXPECT_EQ(left, std::vector<float>(kBlock, 0.0f));
  EXPECT_EQ(right, std::vector<float>(kBlock, 0.0f));
  EXPECT_EQ(stream->underruns(), 2u);
  EXPECT_EQ(stream->missingFrames(), kBlock + 1);

  go = true;
  go.notify_all();
  // Where the stalled read left off the sound comes back fading in, and then exactly.
  const std::vector<float> whole = WholeDecode(path, AudioType::Wav);
  ASSERT_TRUE(WaitUntilHeld(*stream, 1000 + kBlock, kBlock));
  stream->ReadStereo(1000 + kBlock, kBlock, left.data(), right.data());
  for (size_t i = 0; i < kBlock; ++i) {
    const size_t frame = 1000 + kBlock + i;
    const float gain = i < 128 ? float(i) / 128.0f : 1.0f;
    ASSERT_FLOAT_EQ(left[i], whole[2 * frame] * gain) << i;
    ASSERT_FLOAT_EQ(right[i], whole[2 * frame + 1] * gain) << i;
  }
  ExpectStreamed(*stream, whole, 1000 + 2 * kBlock, 4 * kBlock);
  ExpectStreamed(*stream, whole, 1000, kBlock);  // a read that does not follow a gap is not faded
  EXPECT_EQ(stream->underruns(), 2u);

  std::vector<std::string> logged;
  const auto subscription = Log::messageReceived.Subscribe(
      [&](const std::string& text, const std::string&, LogLevel) { logged.push_back(text); });
  stream.reset();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find(path + ": 2 reads found 257 frames not yet read"), std::string::npos) << logged[0];
}

// Between a seek asked for and the audio thread applying it, and through the old place's
// fade-out after, the audio thread still reads at the old place: that must not pull the window
// back from where the seek goes.
TEST(AudioClipStreamPinTest, ReadsAtTheOldPlaceDoNotPullASeekBack) {
  testing_support::TempFolder folder;
  const std::string path = folder / "long.wav";
  ASSERT_TRUE(testing_support::WriteEncodedAudio(path, AudioType::Wav,
                                                 testing_support::StereoTestSignal(kRate * 4, kRate), kRate));
  std::atomic<bool> go{true};
  ClipStream::Options options = SmallRing();
  options.beforeDecode = [&go] { go.wait(false); };
  std::string error;
  auto stream = ClipStream::Open(path, AudioType::Wav, error, options);
  ASSERT_TRUE(stream) << error;
  ASSERT_TRUE(WaitUntilHeld(*stream, 0, kBlock));

  go = false;
  const size_t far = size_t(kRate) * 3;
  stream->Prefetch(far);
  std::vector<float> left(kBlock), right(kBlock);
  stream->ReadStereo(0, kBlock, left.data(), right.data());
  go = true;
  go.notify_all();
  const std::vector<float> whole = WholeDecode(path, AudioType::Wav);
  ExpectStreamed(*stream, whole, far, kBlock);
  stream->ReadStereo(kBlock, kBlock, left.data(), right.data());  // the old place's fade-out
  ExpectStreamed(*stream, whole, far + kBlock, 32 * kBlock);
}

TEST(AudioClipStreamVoiceTest, AVoicePlaysAStreamedClipAsTheDecodedOneAndSeeksExactly) {
  testing_support::TempFolder folder;
  const std::string path = folder / "long.wav";
  ASSERT_TRUE(testing_support::WriteEncodedAudio(path, AudioType::Wav,
                                                 testing_support::StereoTestSignal(kRate * 4, kRate), kRate));
  const std::vector<float> whole = WholeDecode(path, AudioType::Wav);
  std::string error;
  auto stream = ClipStream::Open(path, AudioType::Wav, error, SmallRing());
  ASSERT_TRUE(stream) << error;
  ClipStream& source = *stream;
  SoundClipPtr clip = SoundClip::CreateStreamed("long", std::move(stream));
  ASSERT_TRUE(clip && clip->stream());
  EXPECT_EQ(clip->samples(), size_t(kRate) * 4);
  EXPECT_FALSE(clip->SetData(whole.data(), 1, 0));

  testing_support::AudioWorld w;
  AudioVoice& voice = w.AddVoice();
  voice.SetClip(clip);
  for (const size_t at : {size_t(0), size_t(kRate) * 3 + 5}) {
    SCOPED_TRACE(at);
    voice.SetTimeSamples(int64_t(at));
    ASSERT_TRUE(WaitUntilHeld(source, at, 2048));
    const uint64_t underruns = source.underruns();
    voice.Play();
    const std::vector<float> out = w.Render(1024);
    EXPECT_EQ(source.underruns(), underruns);
    voice.Stop();
    w.Render(1024);  // the stop's short fade-out
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], whole[2 * at + i]) << "sample " << i;
  }
}

}  // namespace
