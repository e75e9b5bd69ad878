/*
 * Checks how SaveWav turns a float clip into a 16-bit WAV file: the header bytes, sample
 * conversion, file names, choice of folder, and what is left on disk when a save fails or is cut
 * short. Save only queues a request; the work is done as the world steps, so most cases call Save,
 * step until the writer is idle, then read the file back as bytes. While a save runs the samples
 * sit in a ".part" file, and the final name appears only at the end. Each test writes into
 * temporary folders of its own. Tests that change process-wide state put it back or do so in a
 * forked child.
 */
#include "media/save_wav.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <regex>

#include "engine/audio/audio_voice.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/paths.h"
#include "engine/ui/label.h"
#include "media/music_folder.h"
#include "media_test_files.h"
#include "support/audio_signal.h"
#include "support/world.h"

using media::SaveWav;
using media_test::ReadBytes;
using media_test::TempDir;
using media_test::U16;
using media_test::U32;
namespace fs = std::filesystem;

namespace {

// "UI Root" with the voice holding the recording and the writer, and the "Saving" label.
struct SaveScene {
  testing_support::World world;
  engine::AudioVoice* voice = nullptr;
  SaveWav* saver = nullptr;
  engine::Label* saving = nullptr;
  int frames = 0;

  SaveScene() {
    world.Load([this] {
      auto& root = engine::Node::Create("UI Root");
      voice = &root.AddComponent<engine::AudioVoice>();
      saver = &root.AddComponent<SaveWav>();
      saving = &engine::Node::Create("Saving", &root).AddComponent<engine::Label>();
    });
    world.Step();
  }
  // Steps frames until the writer is idle.
  void Finish() {
    // The guard ends the loop if the writer stays busy; the checks that follow then fail instead
    // of the run hanging.
    for (int guard = 0; saver->saving() && guard < 100000; ++guard, ++frames) world.Step();
  }
  void SaveNow(engine::SoundClipPtr clip, const std::string& path) {
    // Shows the label first, so that finding it at 0 afterwards proves the writer hid it.
    saving->alpha = 1;
    saver->Save(std::move(clip), path);
    Finish();
  }
};

// The samples are interleaved, so their number should be a multiple of the channel count: six
// values with two channels make three frames.
engine::SoundClipPtr Clip(std::vector<float> samples, int channels, int rate = 44100) {
  return engine::SoundClip::CreateFloat("c", std::move(samples), channels, rate);
}

TEST(SaveWavLayoutTest, HeaderAndLengthsFollowTheClip) {
  struct Case {
    const char* name;
    engine::SoundClipPtr clip;
    uint32_t fileBytes, riffLength, dataLength;
    uint16_t channels;
    uint32_t rate, byteRate;
    uint16_t blockAlign;
  };
  // The expected numbers follow from the sample count. Three channels of 1000 frames are 3000
  // samples, or 6000 data bytes; the RIFF length adds 36 and the whole file 44. Block align is two
  // bytes per channel, here 6, and the byte rate is 48000 * 6 = 288000.
  const std::vector<Case> cases = {
      {"one stereo frame", Clip({0.25f, -0.25f}, 2), 48, 40, 4, 2, 44100, 176400, 4},
      {"empty recording", Clip({}, 2), 44, 36, 0, 2, 44100, 176400, 4},
      {"mono at 22050", Clip({0.1f, 0.2f, 0.3f}, 1, 22050), 50, 42, 6, 1, 22050, 44100, 2},
      {"three channels", Clip(std::vector<float>(3 * 1000, 0.5f), 3, 48000), 6044, 6036, 6000, 3, 48000, 288000, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    SaveScene s;
    s.SaveNow(c.clip, dir / "out.wav");
    const auto b = ReadBytes(dir / "out.wav");
    ASSERT_EQ(b.size(), c.fileBytes);
    EXPECT_EQ(media_test::Text4(b, 0), "RIFF");
    EXPECT_EQ(U32(b, 4), c.riffLength);
    EXPECT_EQ(media_test::Text4(b, 8), "WAVE");
    EXPECT_EQ(media_test::Text4(b, 12), "fmt ");
    // A format chunk of 16 bytes with format tag 1 is plain PCM; the 16 at offset 34 is the bits
    // per sample.
    EXPECT_EQ(U32(b, 16), 16u);
    EXPECT_EQ(U16(b, 20), 1u);
    EXPECT_EQ(U16(b, 22), c.channels);
    EXPECT_EQ(U32(b, 24), c.rate);
    EXPECT_EQ(U32(b, 28), c.byteRate);
    EXPECT_EQ(U16(b, 32), c.blockAlign);
    EXPECT_EQ(U16(b, 34), 16u);
    EXPECT_EQ(media_test::Text4(b, 36), "data");
    EXPECT_EQ(U32(b, 40), c.dataLength);
  }
}

TEST(SaveWavLayoutTest, PlaceholderHeaderClaimsMinusEightAndMinusFortyFour) {
  // The first argument is the length of the whole file. The header stores it less 8 and less 44,
  // so a length of 0 wraps to 0xFFFFFFF8 and 0xFFFFFFD4, which appear low byte first.
  const auto h = SaveWav::Header(0, 44100, 2);
  EXPECT_EQ(std::vector<uint8_t>(h.begin() + 4, h.begin() + 8), (std::vector<uint8_t>{0xF8, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(std::vector<uint8_t>(h.begin() + 40, h.begin() + 44), (std::vector<uint8_t>{0xD4, 0xFF, 0xFF, 0xFF}));
  // Only the two length fields change when the header is rewritten.
  const auto final = SaveWav::Header(48, 44100, 2);
  for (size_t i = 0; i < h.size(); ++i) {
    // Leaves out bytes 4 to 7 and 40 to 43, the two lengths; the rest must match.
    if ((i < 4 || i >= 8) && i < 40) {
      EXPECT_EQ(h[i], final[i]) << "byte " << i;
    }
  }
  // Lengths beyond 4 GiB keep their low 32 bits.
  const auto big = SaveWav::Header((int64_t(1) << 32) + 100, 44100, 2);
  // 2^32 + 100 less the 44 header bytes is 2^32 + 56, whose low 32 bits are 56.
  EXPECT_EQ(U32(std::vector<uint8_t>(big.begin(), big.end()), 40), 56u);
}

TEST(SaveWavConvertTest, ScalesTruncatesAndClamps) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Samples are multiplied by 32767 and cut towards zero: 0.5 gives 16383.5 and so 16383, and -1.9
  // steps give -1, not -2. Anything beyond full scale, infinities included, stops at 32767 or
  // -32767, and NaN becomes 0.
  const std::vector<std::pair<float, int16_t>> cases = {
      {1.0f, 32767},         {-1.0f, -32767},     {0.5f, 16383},    {-0.5f, -16383}, {0.0f, 0},
      {0.99999f / 32767, 0}, {-1.9f / 32767, -1}, {1.0001f, 32767}, {1.5f, 32767},   {-2.0f, -32767},
      {3e9f, 32767},         {-inf, -32767},      {inf, 32767},     {nan, 0},
  };
  for (auto [in, out] : cases) EXPECT_EQ(SaveWav::ToPcm16(in), out) << in;
  // Blocks are converted several samples at a time: each case in each of eight places.
  for (size_t lane = 0; lane < 8; ++lane) {
    // With 14 cases the block has 8 * 14 + 3 = 115 samples. The three extra ones leave a remainder
    // after the last full group of eight, so the end of the block is checked as well.
    std::vector<float> block(8 * cases.size() + 3, 0.25f);
    for (size_t k = 0; k < cases.size(); ++k) block[8 * k + lane] = cases[k].first;
    std::vector<int16_t> pcm(block.size());
    SaveWav::Convert(block, pcm.data());
    for (size_t i = 0; i < block.size(); ++i) ASSERT_EQ(pcm[i], SaveWav::ToPcm16(block[i])) << lane << " " << i;
  }

  // The same values through a saved file: no loud peak wraps round into a click.
  std::vector<float> samples;
  for (auto [in, out] : cases) samples.push_back(in);
  TempDir dir;
  SaveScene s;
  // The 14 values go in as seven stereo frames, so the number of cases has to stay even.
  s.SaveNow(Clip(samples, 2), dir / "conv.wav");
  const auto pcm = media_test::Pcm16Samples(ReadBytes(dir / "conv.wav"));
  ASSERT_EQ(pcm.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(pcm[i], cases[i].second) << "sample " << i;
}

TEST(SaveWavNameTest, MonthDayYearAndTwelveHourClock) {
  struct Case {
    int year, month, day, hour, minute, second;
    const char* expected;
  };
  // Hours run from 12 through 1 to 11 with no morning or afternoon mark: 14 becomes 02, while both
  // 0 and 12 become 12.
  const std::vector<Case> cases = {
      {2024, 3, 15, 14, 5, 9, "rec_03-15-24_02-05-09.wav"},
      {2024, 3, 15, 2, 5, 9, "rec_03-15-24_02-05-09.wav"},  // twelve hours earlier: the same name
      {2024, 3, 15, 0, 30, 0, "rec_03-15-24_12-30-00.wav"},
      {2024, 3, 15, 12, 0, 0, "rec_03-15-24_12-00-00.wav"},
      {2009, 12, 31, 23, 59, 59, "rec_12-31-09_11-59-59.wav"},
  };
  for (const Case& c : cases) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0.
    t.tm_year = c.year - 1900;
    t.tm_mon = c.month - 1;
    t.tm_mday = c.day;
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    t.tm_sec = c.second;
    // -1 lets mktime work out whether daylight saving applies, so the hour is taken as local
    // wall-clock time in whatever zone the test runs.
    t.tm_isdst = -1;
    EXPECT_EQ(SaveWav::FileName("rec_", std::mktime(&t)), c.expected);
  }
  // Only the prefix is compared, because the date and hour of time 0 depend on the local time
  // zone.
  EXPECT_EQ(SaveWav::FileName("mic_", 0).substr(0, 4), "mic_");
}

TEST(SaveWavNameTest, ATakenNameGetsTheNextFreeSuffixAndEarlierFilesStay) {
  TempDir dir;
  SaveScene s;
  const std::string path = dir / "rec_03-15-24_02-05-09.wav";
  const std::vector<float> values = {0.1f, 0.2f, 0.3f, 0.4f};
  // Three saves asked for at once, the way two presses within one second name them.
  for (float v : values) s.saver->Save(Clip({v, v}, 2), path);
  // No frame ran between the requests, so all of them wait in the writer at once. They must be
  // written in the order asked for: the first gets the plain name and the later ones _2, _3 and
  // _4.
  s.Finish();
  const std::vector<std::string> names = {"rec_03-15-24_02-05-09.wav", "rec_03-15-24_02-05-09_2.wav",
                                          "rec_03-15-24_02-05-09_3.wav", "rec_03-15-24_02-05-09_4.wav"};
  for (size_t i = 0; i < names.size(); ++i) {
    const auto pcm = media_test::Pcm16Samples(ReadBytes(dir / names[i]));
    ASSERT_EQ(pcm.size(), 2u) << names[i];
    // Each file holds its own value, so a swapped order or an overwritten file shows up here.
    EXPECT_EQ(pcm[0], SaveWav::ToPcm16(values[i])) << names[i];
  }

  // The generated name, twice in a row: two files, never one replacing the other.
  TempDir music;
  // With one existing folder as the only candidate, a save without a path has to land there.
  s.saver->paths = {music.path()};
  s.saver->Save(Clip({0.5f, 0.5f}, 2));
  s.saver->Save(Clip({0.6f, 0.6f}, 2));
  s.Finish();
  int count = 0;
  for (const auto& entry : fs::directory_iterator(music.path())) {
    ++count;
    // The suffix is optional because the clock may move to the next second between the two calls,
    // which gives two plain names.
    EXPECT_TRUE(std::regex_match(entry.path().filename().string(),
                                 std::regex(R"(rec_\d\d-\d\d-\d\d_\d\d-\d\d-\d\d(_2)?\.wav)")))
        << entry.path();
  }
  EXPECT_EQ(count, 2);
}

TEST(SaveWavFolderTest, LastExistingCandidateWinsElseThePersistentPath) {
  struct Case {
    std::vector<int> existing;  // which of the three candidates exist as folders
    int chosen;                 // -1: the persistent data path
  };
  // The row {0, 2} tells "last existing" from "first existing" and from "stop at the first gap":
  // folder 1 is absent and folder 2 still wins.
  const std::vector<Case> cases = {
      {{}, -1}, {{0}, 0}, {{1}, 1}, {{0, 1}, 1}, {{0, 2}, 2}, {{0, 1, 2}, 2},
  };
  SaveScene s;
  for (const Case& c : cases) {
    TempDir base;
    std::vector<std::string> candidates = {base / "card", base / "sdcard0", base / "Music"};
    for (int i : c.existing) fs::create_directories(candidates[size_t(i)]);
    // A file where a folder is expected does not count.
    if (c.existing.empty()) std::ofstream(candidates[2]) << "x";
    s.saver->paths = candidates;
    const std::string expected = c.chosen < 0 ? engine::Paths::PersistentDataPath() : candidates[size_t(c.chosen)];
    EXPECT_EQ(s.saver->GetPathToMusicFolder(), expected);
    // CombinePath must put the name in the same folder that GetPathToMusicFolder chose.
    EXPECT_EQ(s.saver->CombinePath("rec_x.wav"), (fs::path(expected) / "rec_x.wav").string());
  }
}

TEST(MusicFolderTest, ReadsTheXdgMusicDirectory) {
  // Each row fixes one rule of the parser. Comments, other keys and leading spaces are skipped, a
  // trailing slash is cut and an escaped quote is unescaped. A path must be absolute or start with
  // $HOME as a whole word, so "Music" and "$HOMEX/y" give an empty result. When the key appears
  // twice, the later line wins.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"XDG_MUSIC_DIR=\"$HOME/Musik\"\n", "/home/u/Musik"},
      {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_MUSIC_DIR=\"/data/music/\"\n",
       "/data/music"},
      {"XDG_MUSIC_DIR=\"$HOME/My\\\"Songs\"\n", "/home/u/My\"Songs"},
      {"XDG_MUSIC_DIR=\"$HOME\"\n", "/home/u"},
      {"XDG_MUSIC_DIR=\"Music\"\n", ""},
      {"XDG_MUSIC_DIR=\"$HOMEX/y\"\n", ""},
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", ""},
      {"XDG_MUSIC_DIR=\"$HOME/A\"\nXDG_MUSIC_DIR=\"$HOME/B\"\n", "/home/u/B"},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(media::MusicFolder::ParseUserDirs(text, "/home/u"), expected) << text;
}

TEST(MusicFolderTest, CandidatesArePlainMusicThenTheXdgFolder) {
  TempDir home;
  // Copied into strings because setenv may invalidate the text that getenv points to. After that,
  // savedConfig serves only to tell whether the variable was set.
  const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
  const std::string savedConfigText = savedConfig ? savedConfig : "";
  setenv("HOME", home.path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / "cfg").c_str(), 1);
  // Keeps a value inherited from the user's session from influencing the result.
  unsetenv("XDG_MUSIC_DIR");
  fs::create_directories(home / "cfg");

  // The Music folder was not created under this home, yet it is listed: candidates are names to
  // try, and whether they exist is checked later by the writer.
  EXPECT_EQ(media::MusicFolder::Candidates(), (std::vector<std::string>{home / "Music"}));
  // The temporary stream closes at the end of the statement, so the text is in the file before
  // Candidates reads it.
  std::ofstream(home / "cfg/user-dirs.dirs") << "XDG_MUSIC_DIR=\"$HOME/Tunes\"\n";
  EXPECT_EQ(media::MusicFolder::Candidates(), (std::vector<std::string>{home / "Music", home / "Tunes"}));
  // XDG writes the home folder itself for "not set".
  std::ofstream(home / "cfg/user-dirs.dirs") << "XDG_MUSIC_DIR=\"$HOME/\"\n";
  EXPECT_EQ(media::MusicFolder::Candidates(), (std::vector<std::string>{home / "Music"}));

  setenv("HOME", savedHome.c_str(), 1);
  // A variable that was unset is removed again, since an empty value is not the same as none.
  if (savedConfig)
    setenv("XDG_CONFIG_HOME", savedConfigText.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

TEST(SaveWavTest, SavesOverSeveralFramesShowingProgressThenHidesSaving) {
  TempDir dir;
  SaveScene s;
  auto clip = testing_support::SineClip(440, 5.0, 0.8f);
  std::vector<std::string> completed;
  s.saver->saveCompleted.SubscribeForever([&](const std::string& p) { completed.push_back(p); });
  s.saving->alpha = 1;
  // Limits the work done in a frame, so that five seconds of sound need more than the two steps
  // asked for below.
  s.saver->chunksPerFrame = 20;
  s.saver->Save(clip, dir / "long.wav");
  std::vector<float> seen;
  for (int guard = 0; s.saver->saving() && guard < 10000; ++guard) {
    // The label has to stay shown for as long as the writer is busy.
    EXPECT_EQ(s.saving->alpha, 1.0f);
    s.world.Step();
    // Progress is a percentage read through the class, not through this writer. It is sampled
    // after each step and may stand still but not go back.
    seen.push_back(SaveWav::progress);
  }
  EXPECT_GT(seen.size(), 2u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_GE(seen.front(), 0.0f);
  EXPECT_LE(seen.back(), 100.0f);
  EXPECT_EQ(s.saving->alpha, 0.0f);
  EXPECT_EQ(completed, (std::vector<std::string>{dir / "long.wav"}));

  const auto pcm = media_test::Pcm16Samples(ReadBytes(dir / "long.wav"));
  std::vector<float> data(clip->samples() * 2);
  clip->GetData(data.data(), clip->samples(), 0);
  ASSERT_EQ(pcm.size(), data.size());
  for (size_t i = 0; i < data.size(); ++i) ASSERT_EQ(pcm[i], SaveWav::ToPcm16(data[i])) << i;

  s.voice->SetClip(Clip(std::vector<float>(2 * 262144, 0.0f), 2));
  // With no clip given, the estimate uses the one on the voice. Its 2 * 262144 samples of two
  // bytes are 1,048,576 bytes, exactly 1 MB here, so the 44 header bytes are not counted.
  EXPECT_DOUBLE_EQ(s.saver->GetEstimatedWavSizeMB(nullptr), 1.0);
}

TEST(SaveWavFailureTest, ASaveThatCannotStartLogsAndHidesSaving) {
  TempDir dir;
  SaveScene s;
  std::vector<std::string> errors, failed;
  auto sub =
      engine::Log::messageReceived.Subscribe([&](const std::string& text, const std::string&, engine::LogLevel level) {
        if (level == engine::LogLevel::Error) errors.push_back(text);
      });
  s.saver->saveFailed.SubscribeForever([&](const std::string& p) { failed.push_back(p); });
  // The first request fails because its folder is absent, the second because it has no clip. Each
  // must give one error and one saveFailed call with the path that was asked for.
  const std::string path = dir / "missing/folder/rec.wav";
  s.SaveNow(Clip({0.1f, 0.1f}, 2), path);
  s.SaveNow(nullptr, dir / "none.wav");
  sub.Reset();

  EXPECT_EQ(s.saving->alpha, 0.0f);
  EXPECT_EQ(failed, (std::vector<std::string>{path, dir / "none.wav"}));
  // Stops here on a wrong count, because the next line reads errors[0].
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find(path), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "none.wav"));
}

// Disk full in the middle of a save, made with a file-size limit in a child process.
TEST(SaveWavFailureTest, DiskFullMidSaveRemovesThePartialFileAndKeepsTheRecording) {
  TempDir dir;
  const std::string path = dir / "full.wav";
  // The file-size limit and the signal setting apply to a whole process, so they are changed in a
  // child and the other tests keep their own.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int problems = 0;
    // By default, writing past the limit kills the process with SIGXFSZ. Ignored, the signal lets
    // the write fail with an error that the writer can handle.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit drops, to 65,536 bytes, well below the 176,400 of the clip. The hard
    // limit stays, which is what allows the soft one to be raised again below.
    const rlimit small{64 * 1024, limit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    {
      SaveScene s;
      auto clip = testing_support::SineClip(440, 1.0, 0.5f);  // 176,400 bytes of samples
      s.voice->SetClip(clip);
      int errors = 0, failures = 0;
      auto sub =
          engine::Log::messageReceived.Subscribe([&](const std::string&, const std::string&, engine::LogLevel level) {
            errors += level == engine::LogLevel::Error;
          });
      s.saver->saveFailed.SubscribeForever([&](const std::string&) { ++failures; });
      s.SaveNow(s.voice->clip(), path);
      if (fs::exists(path)) problems |= 1;
      if (failures != 1 || errors != 1) problems |= 2;
      if (s.saving->alpha != 0.0f) problems |= 4;
      // The voice must still hold the very same clip after the failed save, as the retry takes it
      // from there.
      if (s.voice->clip() != clip) problems |= 8;
      // Room again: the same recording saves in full.
      setrlimit(RLIMIT_FSIZE, &limit);
      s.SaveNow(s.voice->clip(), path);
      std::error_code ec;
      // On error file_size returns the largest value of its type, so a missing file sets this bit
      // too.
      if (fs::file_size(path, ec) != 44 + 176400) problems |= 16;
      sub.Reset();
    }
    // _exit leaves at once, without running the exit handlers copied from the parent. The scene
    // sits in an inner block because its destructor would not run otherwise. The five bits add up
    // to 31 at most, which fits the eight bits of an exit status.
    _exit(problems);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // WEXITSTATUS means something only after a normal exit, so a death by signal is ruled out first.
  ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
  const int problems = WEXITSTATUS(status);
  EXPECT_EQ(problems & 1, 0) << "the partial file was left";
  EXPECT_EQ(problems & 2, 0) << "not exactly one logged error and one failure";
  EXPECT_EQ(problems & 4, 0) << "\"Saving\" stayed shown";
  EXPECT_EQ(problems & 8, 0) << "the recording was not kept";
  EXPECT_EQ(problems & 16, 0) << "saving again did not write the whole file";
}

}  // namespace

namespace {

// Left and right differ, so a swapped or shifted channel shows.
engine::SoundClipPtr StereoRamp(size_t frames) {
  std::vector<float> data(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    // The left channel climbs from -0.5 to 0.499 and starts over every 1000 frames; the right is a
    // slow sine of a quarter amplitude.
    data[2 * i] = float(i % 1000) / 1000.0f - 0.5f;
    data[2 * i + 1] = 0.25f * std::sin(float(i) * 0.01f);
  }
  return Clip(std::move(data), 2);
}

// What the file must hold: the final header, then every sample converted, in clip order.
std::vector<uint8_t> ExpectedFile(const engine::SoundClipPtr& clip) {
  std::vector<float> data(clip->samples() * size_t(clip->channels()));
  clip->GetData(data.data(), clip->samples(), 0);
  std::vector<int16_t> pcm(data.size());
  SaveWav::Convert(data, pcm.data());
  // The length passed in is the whole file's: 44 header bytes plus two for each sample.
  const auto header = SaveWav::Header(int64_t(44 + 2 * pcm.size()), clip->frequency(), clip->channels());
  std::vector<uint8_t> bytes(header.begin(), header.end());
  // Copies the samples as they lie in memory, which matches WAV's low-byte-first order on a
  // little-endian machine.
  const auto* raw = reinterpret_cast<const uint8_t*>(pcm.data());
  bytes.insert(bytes.end(), raw, raw + 2 * pcm.size());
  return bytes;
}

TEST(SaveWavSafetyTest, TheFinalNameAppearsOnlyOnceTheWholeFileIsWritten) {
  TempDir dir;
  SaveScene s;
  const auto clip = StereoRamp(20000);  // 20 chunks
  const std::string path = dir / "rec_a.wav";
  // At three chunks a frame, 20 chunks take about seven frames, enough to look at the folder
  // between steps.
  s.saver->chunksPerFrame = 3;
  s.saver->Save(clip, path);
  int framesWithPart = 0;
  for (int guard = 0; s.saver->saving() && guard < 1000; ++guard) {
    EXPECT_FALSE(fs::exists(path)) << "frame " << guard;
    framesWithPart += fs::exists(path + ".part");
    s.world.Step();
  }
  // Asks for fewer frames than the save needs, leaving room for those at either end in which the
  // partial file is not there.
  EXPECT_GE(framesWithPart, 5);
  EXPECT_FALSE(fs::exists(path + ".part"));
  EXPECT_EQ(ReadBytes(path), ExpectedFile(clip));
}

// A killed save or recording leaves "<name>.part" with a placeholder header and whatever
// samples reached the disk (here a torn last frame too): it is recovered under
// "rec_<its time>_recovered.wav" with both lengths set to what it holds. A leftover with nothing
// to recover goes, one another running copy holds is left alone, other files are never touched.
TEST(SaveWavSafetyTest, LeftoversOfAKilledRunAreRecoveredUnlessAnotherCopyHoldsThem) {
  TempDir dir;
  const std::string killed = dir / "rec_01-02-03_04-05-06.wav.part";
  const std::string empty = dir / "rec_01-02-03_04-05-07.wav.part";
  const std::string busy = dir / "mic_01-02-03_04-05-06.wav.part";
  const auto clip = StereoRamp(3000);
  std::vector<uint8_t> expected = ExpectedFile(clip);
  std::vector<uint8_t> torn = expected;
  const auto placeholder = SaveWav::Header(0, 44100, 2);
  // Overwrites just the first 44 bytes, so the samples stay as they are while both length fields
  // hold the placeholder values.
  std::copy(placeholder.begin(), placeholder.end(), torn.begin());
  torn.push_back(0x12), torn.push_back(0x34);  // half a frame
  std::ofstream(killed, std::ios::binary)
      .write(reinterpret_cast<const char*>(torn.data()), std::streamsize(torn.size()));
  // An hour-old file time shows that the recovered name comes from the leftover and not from the
  // moment of recovery.
  fs::last_write_time(killed, fs::file_time_type::clock::now() - std::chrono::hours(1));
  struct stat st {};
  // Reads the time back as a time_t, the type FileName takes; the filesystem clock may count from
  // another starting point.
  ASSERT_EQ(::stat(killed.c_str(), &st), 0);
  const std::time_t when = st.st_mtime;
  // Four bytes are less than a header, so the two recordings among these files hold no samples.
  // The other two do not fit the pattern of a leftover recording and must survive.
  for (const std::string& name : {empty, busy, dir / "notes.part", dir / "rec_keep.wav"}) std::ofstream(name) << "RIFF";
  const int fd = ::open(busy.c_str(), O_RDONLY);
  // flock belongs to the open file, not to the process. The child inherits this descriptor, but
  // opening the same path anew still meets the lock.
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  // In a child process, as another running copy of the program would hold it.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // A count of one means that only the killed recording was reported; the empty one is removed
  // without being listed.
  if (child == 0) _exit(SaveWav::RecoverLeftovers(dir.path()).size() == 1 ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ::close(fd);
  EXPECT_FALSE(fs::exists(killed));
  EXPECT_FALSE(fs::exists(empty));
  EXPECT_TRUE(fs::exists(busy));
  EXPECT_TRUE(fs::exists(dir / "notes.part"));
  EXPECT_TRUE(fs::exists(dir / "rec_keep.wav"));
  const std::string stem = SaveWav::FileName("rec_", when);
  // Cuts the four characters of ".wav" so that "_recovered" goes in front of the extension.
  const std::string recovered = dir / (stem.substr(0, stem.size() - 4) + "_recovered.wav");
  EXPECT_EQ(ReadBytes(recovered), expected) << "lengths as the samples say, the torn frame cut";

  // A writer starting in a folder recovers what it finds there and says where it put it.
  SaveScene s;
  engine::Node& other = engine::Node::Create("Writer");
  auto& writer = other.AddComponent<SaveWav>();
  // The folder is set before the writer's first frame, because it looks for leftovers when it
  // starts.
  writer.paths = {dir.path()};
  s.world.Step();
  EXPECT_FALSE(fs::exists(busy)) << "nothing in it: removed";
  // The list names files that were recovered, not ones that were merely removed.
  EXPECT_TRUE(writer.recoveredFiles().empty());
}

TEST(SaveWavSafetyTest, AWriterThatGoesAwayMidSaveFinishesTheFile) {
  TempDir dir;
  const auto first = StereoRamp(30000), second = StereoRamp(5000);
  {
    SaveScene s;
    // At one chunk a frame, two frames leave the first clip unfinished and the second still
    // waiting.
    s.saver->chunksPerFrame = 1;
    s.saver->Save(first, dir / "rec_1.wav");
    s.saver->Save(second, dir / "rec_2.wav");
    s.world.Step(2);
    ASSERT_TRUE(s.saver->saving());
    engine::Node::Destroy(&s.saver->node());
    // Lets the destruction take effect. The writer then has to finish both the file in hand and
    // the queued one, since no later frame will do it.
    s.world.Step();
  }
  // Read only after the whole scene is gone, so both files must be complete by then, final header
  // included.
  EXPECT_EQ(ReadBytes(dir / "rec_1.wav"), ExpectedFile(first));
  EXPECT_EQ(ReadBytes(dir / "rec_2.wav"), ExpectedFile(second));
  EXPECT_FALSE(fs::exists(dir / "rec_1.wav.part"));
}

}  // namespace
