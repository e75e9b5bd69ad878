// The mix recorder with a journal: the recording reaches the disk while it is made, its memory
// goes back once it is there, the clip at stop is that file, a save only moves it, and what a
// recorder that goes away mid-recording leaves is recovered by the next start.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "engine/audio/audio_voice.h"
#include "engine/audio/sample_buffer.h"
#include "engine/core/node.h"
#include "media/audio_listener_recorder.h"
#include "media/recorded_takes.h"
#include "media/save_wav.h"
#include "media_test_files.h"
#include "support/world.h"

using media::AudioListenerRecorder;
using media::SaveWav;
using media_test::ReadBytes;
using media_test::TempDir;
namespace fs = std::filesystem;

namespace {

struct JournalScene {
  TempDir dir;
  testing_support::World world;
  engine::AudioVoice* voice = nullptr;
  AudioListenerRecorder* recorder = nullptr;
  SaveWav* saver = nullptr;

  JournalScene() {
    world.Load([this] {
      auto& root = engine::Node::Create("UI Root");
      voice = &root.AddComponent<engine::AudioVoice>();
      saver = &root.AddComponent<SaveWav>();
      saver->paths = {};
      recorder = &root.AddComponent<AudioListenerRecorder>();
      recorder->duration = 3601;
      recorder->journalFolders = {dir / "missing", dir.path()};  // the first one cannot take it
    });
    world.Step();
  }
  ~JournalScene() { media::RecordedTakes::Clear(); }

  // Waits (at most 10 s of wall time) until the journal holds `samples`.
  bool WaitForJournal(size_t samples) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (recorder->journal()->journalled() < samples)
      if (std::chrono::steady_clock::now() > deadline)
        return false;
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
  }
};

// Block k of 256 stereo frames: a different ramp on each channel, within full scale.
std::vector<float> Block(size_t k) {
  std::vector<float> b(512);
  for (size_t i = 0; i < 256; ++i) {
    b[2 * i] = float((k * 256 + i) % 30000) / 32767.0f;
    b[2 * i + 1] = -float((k * 7 + i * 3) % 20000) / 32767.0f;
  }
  return b;
}

// The 16-bit file the writer makes of `blocks` blocks.
std::vector<uint8_t> ExpectedFile(size_t blocks) {
  std::vector<float> all;
  for (size_t k = 0; k < blocks; ++k) {
    const auto b = Block(k);
    all.insert(all.end(), b.begin(), b.end());
  }
  std::vector<int16_t> pcm(all.size());
  SaveWav::Convert(all, pcm.data());
  const auto header = SaveWav::Header(int64_t(44 + 2 * pcm.size()), 44100, 2);
  std::vector<uint8_t> bytes(header.begin(), header.end());
  const auto* raw = reinterpret_cast<const uint8_t*>(pcm.data());
  bytes.insert(bytes.end(), raw, raw + 2 * pcm.size());
  return bytes;
}

std::vector<std::string> Files(const std::string& folder, const std::string& ending) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().ends_with(ending)) names.push_back(e.path().string());
  return names;
}

TEST(RecorderJournalTest, TheRecordingIsOnDiskWhileItRunsAndASaveOnlyMovesTheFile) {
  JournalScene s;
  s.recorder->StartRecording();
  ASSERT_NE(s.recorder->journal(), nullptr) << "the second folder takes the journal";
  const std::string part = s.recorder->journal()->path();
  EXPECT_TRUE(part.starts_with(s.dir.path()) && part.ends_with(".wav.part")) << part;
  // The audio side on a thread of its own, as the device's would be.
  const size_t blocks = 2000;  // 11.6 s
  std::thread audio([&] {
    for (size_t k = 0; k < blocks; ++k) s.recorder->Capture(Block(k), 2);
  });
  audio.join();
  ASSERT_TRUE(s.WaitForJournal(blocks * 512));
  EXPECT_EQ(s.recorder->unjournalledSamples(), 0u);
  EXPECT_EQ(fs::file_size(part), 44 + blocks * 512 * 2) << "on disk before the recording stops";
  s.world.Step();
  s.recorder->StopRecording();

  const engine::SoundClipPtr clip = s.voice->clip();
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->samples(), blocks * 256);
  EXPECT_EQ(clip->storage(), engine::SoundClip::Storage::Int16) << "read from the file, not held as floats";
  EXPECT_NE(media::RecordedTakes::Find(clip.get()), nullptr);
  float first[4];
  ASSERT_TRUE(clip->GetData(first, 2, 1));
  EXPECT_FLOAT_EQ(first[0], float(SaveWav::ToPcm16(Block(0)[2])) / 32768.0f);
  EXPECT_FLOAT_EQ(first[1], float(SaveWav::ToPcm16(Block(0)[3])) / 32768.0f);

  // The save is one move, within the frame it was asked in.
  s.saver->Save(clip, s.dir / "rec_x.wav");
  s.world.Step();
  EXPECT_FALSE(s.saver->saving());
  EXPECT_FALSE(fs::exists(part));
  EXPECT_EQ(ReadBytes(s.dir / "rec_x.wav"), ExpectedFile(blocks));
  EXPECT_EQ(media::RecordedTakes::Find(clip.get()), nullptr);
}

// A save to a folder that refuses it keeps the take and its file for another try.
TEST(RecorderJournalTest, AFailedSaveOfATakeKeepsItsFileForTheRetry) {
  JournalScene s;
  s.recorder->StartRecording();
  for (size_t k = 0; k < 50; ++k) s.recorder->Capture(Block(k), 2);
  s.recorder->StopRecording();
  const engine::SoundClipPtr clip = s.voice->clip();
  const std::string part = media::RecordedTakes::Find(clip.get())->path;
  int failures = 0;
  const auto sub = s.saver->saveFailed.Subscribe([&](const std::string&) { ++failures; });
  s.saver->Save(clip, s.dir / "no/such/folder/rec_x.wav");
  s.world.Step();
  EXPECT_EQ(failures, 1);
  EXPECT_TRUE(fs::exists(part));
  s.saver->Save(clip, s.dir / "rec_y.wav");
  s.world.Step();
  EXPECT_EQ(ReadBytes(s.dir / "rec_y.wav"), ExpectedFile(50));
}

// A take saved into a folder on another filesystem is copied there over frames; its journal
// goes once the copy is whole.
TEST(RecorderJournalTest, ATakeSavedOnAnotherFilesystemIsCopiedWhole) {
  struct stat tmp {
  }, shm{};
  JournalScene s;
  if (::stat(s.dir.path().c_str(), &tmp) != 0 || ::stat("/dev/shm", &shm) != 0 || tmp.st_dev == shm.st_dev ||
      ::access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "no second filesystem to save to";
  s.recorder->StartRecording();
  const size_t blocks = 400;  // 100 chunks of the writer
  for (size_t k = 0; k < blocks; ++k) s.recorder->Capture(Block(k), 2);
  s.recorder->StopRecording();
  const engine::SoundClipPtr clip = s.voice->clip();
  const std::string part = media::RecordedTakes::Find(clip.get())->path;
  const std::string target = "/dev/shm/twindeck-take-" + std::to_string(::getpid()) + ".wav";
  s.saver->chunksPerFrame = 10;
  s.saver->Save(clip, target);
  int frames = 0;
  for (; s.saver->saving() && frames < 1000; ++frames) s.world.Step();
  EXPECT_GT(frames, 3) << "over several frames";
  EXPECT_EQ(ReadBytes(target), ExpectedFile(blocks));
  EXPECT_FALSE(fs::exists(part));
  EXPECT_FALSE(fs::exists(target + ".part"));
  fs::remove(target);
}

// A recorder that goes away mid-recording (the program ends without a save) writes the rest to
// its journal; the next start recovers the whole recording.
TEST(RecorderJournalTest, ARecordingCutShortIsRecoveredWholeByTheNextStart) {
  TempDir keep;
  std::string part;
  {
    JournalScene s;
    s.recorder->journalFolders = {keep.path()};
    s.recorder->StartRecording();
    part = s.recorder->journal()->path();
    for (size_t k = 0; k < 300; ++k) s.recorder->Capture(Block(k), 2);
    engine::Node::Destroy(&s.recorder->node());
    s.world.Step();
  }
  ASSERT_TRUE(fs::exists(part));
  const std::vector<std::string> recovered = SaveWav::RecoverLeftovers(keep.path());
  ASSERT_EQ(recovered.size(), 1u);
  EXPECT_TRUE(recovered[0].ends_with("_recovered.wav")) << recovered[0];
  EXPECT_EQ(ReadBytes(recovered[0]), ExpectedFile(300));
}

// Memory a journal has written goes back to the system: those values read as zero.
TEST(RecorderJournalTest, ReleasedPagesOfAReservedBufferReadZeroAndTheRestStays) {
  auto buffer = engine::SampleBuffer<float>::Reserved(1 << 20);
  for (size_t i = 0; i < buffer.size(); ++i) buffer.data()[i] = 1.0f;
  buffer.Release(100, 600000);
  const size_t page = size_t(sysconf(_SC_PAGESIZE)) / sizeof(float);
  EXPECT_EQ(buffer.data()[(100 / page + 1) * page], 0.0f);
  EXPECT_EQ(buffer.data()[600000 / page * page - 1], 0.0f);
  EXPECT_EQ(buffer.data()[99], 1.0f) << "the page a kept value shares is kept";
  EXPECT_EQ(buffer.data()[600000], 1.0f);
}

}  // namespace
