/*
 * Takes the microphone recorder through whole recordings, from start and pause to the saved file.
 * SDL's disk driver replaces the hardware and feeds a known tone from a file, so recorded samples
 * can be compared one by one. Two clocks run apart: the capture fills on its own and is awaited
 * with CaptureAtLeast, while the recorder's time and the saves move on with world.Step. The disk
 * fixture sets the driver's environment variables before it lists the devices, and ends all
 * captures before it clears them.
 */
#include "engine/audio/microphone.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/paths.h"
#include "media/microphone_record.h"
#include "media/save_wav.h"
#include "media_test_files.h"
#include "support/world.h"

using media::MicrophoneRecord;
namespace fs = std::filesystem;

namespace {

// Log lines of one test.
struct LogLines {
  std::vector<std::string> lines;
  engine::Subscription handle;
  LogLines() {
    handle = engine::Log::messageReceived.Subscribe(
        [this](const std::string& text, const std::string&, engine::LogLevel) { lines.push_back(text); });
  }
  // Unsubscribes while lines still exists. The handler writes into it through this, so the object
  // must not be copied or moved.
  ~LogLines() { handle.Reset(); }
  // Returns the sample count of each joined segment in order: a line "nexttrim2205" loses its
  // eight letters and gives 2205.
  std::vector<size_t> Trims() const {
    std::vector<size_t> out;
    for (const auto& l : lines)
      if (l.starts_with("nexttrim")) out.push_back(std::stoul(l.substr(8)));
    return out;
  }
};

// SDL's audio driver for this test: "disk" reads capture data from a file.
struct AudioDriver {
  explicit AudioDriver(const std::string& driver, const std::string& input = {}) {
    setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
    if (!input.empty()) {
      setenv("SDL_DISKAUDIOFILEIN", input.c_str(), 1);
      setenv("SDL_DISKAUDIOFILE", (input + ".out").c_str(), 1);
      // Waits one millisecond between buffers instead of the time a buffer would play for, so the
      // capture runs ahead of real time and the waits are short.
      setenv("SDL_DISKAUDIODELAY", "1", 1);
    }
  }
  ~AudioDriver() {
    for (const char* v : {"SDL_AUDIODRIVER", "SDL_DISKAUDIOFILEIN", "SDL_DISKAUDIOFILE", "SDL_DISKAUDIODELAY"})
      unsetenv(v);
  }
};

// Polls by wall time, since stepping frames does not move the capture. After 20 s it gives up with
// false, so a capture that delivers nothing fails the test instead of hanging it.
bool WaitFor(const std::function<bool()>& pred) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// "UI Root" with the writer, and the recorder saving through it into `music`.
struct MicScene {
  testing_support::World world;
  MicrophoneRecord* mic = nullptr;
  media::SaveWav* saver = nullptr;
  explicit MicScene(const std::string& music) {
    world.Load([&] {
      auto& root = engine::Node::Create("UI Root");
      saver = &root.AddComponent<media::SaveWav>();
      saver->paths = {music};
      mic = &engine::Node::Create("Microphone", &root).AddComponent<MicrophoneRecord>();
      mic->saveWav = saver;
      mic->MaxRecordingTime = 5;
    });
    world.Step();
  }
  // A save is spread over frames, so frames are stepped until it ends. The guard leaves the loop
  // after 10,000 frames if it never does.
  void FinishSaves() {
    for (int guard = 0; saver->saving() && guard < 10000; ++guard) world.Step();
  }
};

TEST(MicrophoneTest, TimeFormatShowsMinutesAndSecondsWithHundredths) {
  // 75.5 s is one minute and 15.50 s. Minutes do not roll over into hours: 6000.75 s gives 100
  // minutes. The inputs are exact as floats, so the hundredths do not hang on rounding.
  const std::vector<std::pair<float, std::string>> cases = {
      {75.5f, "01 : 15.50"}, {0, "00 : 00.00"},       {5.25f, "00 : 05.25"},
      {600, "10 : 00.00"},   {3599.5f, "59 : 59.50"}, {6000.75f, "100 : 00.75"},
  };
  for (const auto& [t, text] : cases) EXPECT_EQ(MicrophoneRecord::TimeFormat(t), text) << t;
}

TEST(MicrophoneTest, WithoutAMicrophoneStartOnlyLogs) {
  // SDL knows no driver of this name, so its audio cannot start and no capture device is found.
  AudioDriver driver("no-such-driver");
  media_test::TempDir music;
  MicScene s(music.path());
  LogLines log;
  s.mic->StartRecording();
  EXPECT_FALSE(s.mic->micIn);
  EXPECT_FALSE(s.mic->Recording);
  EXPECT_FALSE(s.mic->clip);
  EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "Microphone not Connected"), 1);
  // Pausing and stopping after a start that failed must not queue a save; the three frames give
  // one the time to show up as a file.
  s.mic->Pause();
  s.mic->StopRecording();
  s.world.Step(3);
  EXPECT_TRUE(fs::is_empty(music.path()));
}

class MicrophoneDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    input_ = inputDir_ / "input.raw";
    // Four seconds of mono tone, 176,400 samples with a period of 100. The tests assert that a
    // segment is shorter than this, as there is nothing to compare it with past the end.
    tone_.resize(4 * 44100);
    for (size_t i = 0; i < tone_.size(); ++i)
      tone_[i] = 0.5f * float(std::sin(2 * std::numbers::pi * 441 * double(i) / 44100));
    std::ofstream(input_, std::ios::binary)
        .write(reinterpret_cast<const char*>(tone_.data()), std::streamsize(tone_.size() * sizeof(float)));
    driver_ = std::make_unique<AudioDriver>("disk", input_);
    if (engine::Microphone::devices().empty()) GTEST_SKIP() << "SDL's disk driver lists no capture device";
  }
  void TearDown() override {
    engine::Microphone::EndAll();
    driver_.reset();
  }
  // Waits until the live capture holds at least `samples`.
  void CaptureAtLeast(MicrophoneRecord& mic, int64_t samples) {
    ASSERT_TRUE(WaitFor([&] { return engine::Microphone::GetPosition(mic.deviceName) >= samples; }));
  }
  // samples() counts per channel, so a stereo clip needs twice as many floats.
  std::vector<float> Samples(const engine::SoundClipPtr& c) {
    std::vector<float> out(c->samples() * size_t(c->channels()));
    c->GetData(out.data(), c->samples(), 0);
    return out;
  }

  // Kept apart because the raw input and the driver's .out file would otherwise be counted among
  // the saved recordings.
  media_test::TempDir music_, inputDir_;
  std::string input_;
  std::vector<float> tone_;
  std::unique_ptr<AudioDriver> driver_;
};

TEST_F(MicrophoneDiskTest, SegmentsJoinIntoOneClipThatIsSavedWhenTheRecordingStops) {
  MicScene s(music_.path());
  LogLines log;
  s.mic->StartRecording();
  ASSERT_TRUE(s.mic->Recording);
  EXPECT_EQ(s.mic->clip->channels(), 1);
  EXPECT_EQ(s.mic->clip->frequency(), 44100);
  CaptureAtLeast(*s.mic, 2205);
  // Each segment holds what the device captured up to the pause, whatever the frame clock
  // says (no frame has passed here), and only that: no silent tail.
  s.mic->Pause();
  ASSERT_EQ(log.Trims().size(), 1u);
  const size_t first = log.Trims()[0];
  EXPECT_GE(first, 2205u);
  ASSERT_LT(first, tone_.size());
  ASSERT_TRUE(s.mic->clip2);
  EXPECT_FALSE(s.mic->clip);
  EXPECT_EQ(s.mic->clip2->name(), "RecordedSound");
  EXPECT_EQ(s.mic->clip2->channels(), 2);
  EXPECT_EQ(s.mic->clip2->frequency(), 22050);
  // The mono samples at 44,100 Hz are taken in order as stereo frames at 22,050 Hz, which keeps
  // the playing time. An odd last sample is dropped: 2205 samples give 1102 frames.
  const size_t firstFrames = first / 2;
  ASSERT_EQ(s.mic->clip2->samples(), firstFrames);
  auto joined = Samples(s.mic->clip2);
  for (size_t i = 0; i < joined.size(); ++i) ASSERT_EQ(joined[i], tone_[i]) << i;

  s.world.Step(10);  // paused: no time passes
  EXPECT_EQ(s.mic->recordingTime, 0.05f);
  s.mic->Unpause();
  s.world.Step(30);
  CaptureAtLeast(*s.mic, 22050);
  s.mic->Pause();
  ASSERT_EQ(log.Trims().size(), 2u);
  const size_t n = log.Trims()[1];
  EXPECT_GE(n, 22050u) << "the capture's length, not the 29 frames' 21,315 samples";
  ASSERT_LT(n, tone_.size());
  // Room for both segments and 22,050 samples of silence, halved into stereo frames. With n =
  // 22050 and firstFrames = 1102 that is 46304 / 2 = 23152 frames.
  const size_t frames = (n + 2 * firstFrames + 44100 - 22050) / 2;
  ASSERT_EQ(s.mic->clip2->samples(), frames);
  // The new segment starts one frame before the end of the first; half a second of silence ends it.
  joined = Samples(s.mic->clip2);
  // With firstFrames = 1102 the new segment starts at sample 2202, over the last frame of the
  // first. If n = 22050 it ends before sample 24252, and the 22,052 samples from there on are
  // zero.
  const size_t at = 2 * (firstFrames - 1);
  for (size_t i = 0; i < n / 2 * 2; ++i) ASSERT_EQ(joined[at + i], tone_[i]) << i;
  for (size_t i = at + n / 2 * 2; i < joined.size(); ++i) ASSERT_EQ(joined[i], 0.0f) << i;

  s.mic->StopRecording();  // while paused: nothing more to join
  EXPECT_EQ(log.Trims().size(), 2u);
  EXPECT_FALSE(s.mic->Recording);
  EXPECT_FALSE(s.mic->clip2);
  s.FinishSaves();
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(music_.path())) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(files[0].filename().string().starts_with("mic_"));
  const auto bytes = media_test::ReadBytes(files[0].string());
  // A 44-byte WAV header is followed by 4 bytes a frame, two channels of 16 bits. Offset 22 holds
  // the channel count and offset 24 the sample rate.
  ASSERT_EQ(bytes.size(), 44 + 4 * frames);
  EXPECT_EQ(media_test::U16(bytes, 22), 2u);
  EXPECT_EQ(media_test::U32(bytes, 24), 22050u);
}

TEST_F(MicrophoneDiskTest, ARecordingStopsByItselfJustBeforeTheLimit) {
  MicScene s(music_.path());
  s.mic->MaxRecordingTime = 1;
  s.mic->StartRecording();
  // A full second is captured before any frame passes, so from here on the stop depends on the
  // frame clock alone.
  CaptureAtLeast(*s.mic, 44100);
  // At 1/60 s a frame, 50 frames make 0.83 s, still short of the stop near 0.9 s; ten more would
  // reach the limit of 1 s.
  s.world.Step(50);
  EXPECT_TRUE(s.mic->Recording);
  s.world.Step(10);
  EXPECT_FALSE(s.mic->Recording);
  // Accepts about 0.867 to 0.9 s, which is one frame either way.
  EXPECT_NEAR(s.mic->recordingTime, 0.9f - 1.0f / 60, 1.0f / 60 + 1e-4f);
  s.FinishSaves();
  EXPECT_FALSE(fs::is_empty(music_.path()));
}

}  // namespace

namespace {

// The music folder refuses the file: the microphone keeps its recording (the mix recorder's
// dialog is not involved) and its retry writes it into the persistent data folder.
TEST_F(MicrophoneDiskTest, AFailedSaveKeepsTheRecordingAndItsRetrySavesItInTheAppFolder) {
  const std::string persistentBefore = engine::Paths::PersistentDataPath();
  media_test::TempDir persistent;
  engine::Paths::SetPersistentDataPath(persistent.path());
  {
    MicScene s("/proc/self/fdinfo");  // a folder no one may create files in
    s.mic->StartRecording();
    CaptureAtLeast(*s.mic, 4410);
    s.mic->StopRecording();
    s.FinishSaves();
    ASSERT_TRUE(s.mic->unsaved);
    EXPECT_NE(s.mic->unsavedReason.find("/proc/self/fdinfo"), std::string::npos) << s.mic->unsavedReason;
    // Read before the retry, which clears unsaved once it succeeds. The 4410 mono samples awaited
    // above make at least 2205 stereo frames.
    const size_t frames = s.mic->unsaved->samples();
    EXPECT_GE(frames, 2205u);
    s.mic->RetrySave();
    s.FinishSaves();
    EXPECT_FALSE(s.mic->unsaved);
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(persistent.path())) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0].filename().string().starts_with("mic_"));
    EXPECT_EQ(media_test::ReadBytes(files[0].string()).size(), 44 + 4 * frames);
  }
  // The folder is a process-wide setting, so the earlier one is put back after the scene that used
  // the temporary one is gone.
  engine::Paths::SetPersistentDataPath(persistentBefore);
}

}  // namespace
