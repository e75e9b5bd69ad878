// Recording the mix in the real program: the record button pressed twice around two seconds of
// a playing deck, then the dialog's save button. The file lands in the music folder of the home
// it runs in, as 16-bit stereo WAV holding exactly what went to the output, and a second
// recording saved in the same place never replaces the first. Then the ways a save can be cut
// short (a quit, SIGTERM, SIGKILL, a folder that refuses the file), the master's limiter, the
// microphone and the --audio-out file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <regex>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app_run_support.h"
#include "media/file_browser.h"
#include "media/folder_listing.h"
#include "support/audio_signal.h"

namespace {

namespace fs = std::filesystem;
using app_tests::TempFolder;

constexpr int kRate = 44100;
constexpr int kFramesPerStep = kRate / 60;  // output frames rendered per fixed frame

std::vector<std::string> Recordings(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("rec_") && name.ends_with(".wav")) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The output as the 16-bit values a recording of it may hold: x 32767, to the nearest.
std::vector<int16_t> AsPcm16(const std::vector<float>& samples) {
  std::vector<int16_t> out(samples.size());
  for (size_t i = 0; i < samples.size(); ++i)
    out[i] = int16_t(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
  return out;
}

bool Near(int16_t a, int16_t b) { return std::abs(int(a) - int(b)) <= 1; }

// The first offset, in whole frames, at which all of `part` lies in `whole` within 1 LSB.
std::optional<size_t> FindStretch(const std::vector<int16_t>& part, const std::vector<int16_t>& whole) {
  if (part.empty() || part.size() > whole.size()) return std::nullopt;
  const auto first = std::find_if(part.begin(), part.end(), [](int16_t s) { return std::abs(int(s)) > 1; });
  if (first == part.end()) return std::nullopt;
  const size_t lead = size_t(first - part.begin());
  for (size_t at = 0; at + part.size() <= whole.size(); at += 2) {
    // The first non-silent samples rule out nearly every offset at once.
    if (!Near(part[lead], whole[at + lead])) continue;
    size_t i = lead;
    while (i < part.size() && Near(part[i], whole[at + i])) ++i;
    if (i == part.size()) return at / 2;
  }
  return std::nullopt;
}

// 0.3 s: the right deck plays its first song. 1.0 s and 3.0 s: the record button starts and
// stops the recording (each press acts on its release, one frame later). 3.2 s: save.
constexpr const char* kRecordAndSave =
    "at 0.3 tap \"UI Root/RightDeck/RightTransport/PlayBtn\"\n"
    "at 1.0 tap RecBtn\n"
    "at 3.0 tap RecBtn\n"
    "at 3.2 tap SaveBtn\n";

class RecordingEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(app_tests::MakeTinyPacks(data, folder / "packs.log", folder / "packs.err"), 0)
        << app_tests::ReadFile(folder / "packs.err");
    fs::create_directories(music);
    fs::create_directories(home + "/.config");
    app_tests::WriteFile(folder / "script.txt", std::string(kRecordAndSave) + "at 4.0 quit\n");
  }

  // One run of the script; its master output goes to `audioOut`.
  app_tests::TwinDeckRun Make(const std::string& name, const std::string& audioOut) {
    app_tests::TwinDeckRun run;
    run.script = folder / "script.txt";
    run.audioOut = audioOut;
    run.data = data;
    run.persistent = folder / "persistent";
    run.log = folder / (name + ".log");
    run.err = folder / (name + ".err");
    // Only the home's own Music folder is a candidate.
    run.env = {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config", "XDG_MUSIC_DIR"};
    return run;
  }
  void Run(const std::string& name, const std::string& audioOut) {
    const app_tests::TwinDeckRun run = Make(name, audioOut);
    ASSERT_EQ(app_tests::RunTwinDeck(run), 0) << app_tests::ReadFile(run.err);
  }
  // The one recording in `where`, checked as a whole, valid file of about two seconds that is
  // a stretch of the master output in `out`.
  void ExpectCompleteRecording(const std::string& where, const std::string& out) {
    const std::vector<std::string> saved = Recordings(where);
    ASSERT_EQ(saved.size(), 1u);
    const app_tests::Wav rec = app_tests::ReadWav(where + "/" + saved[0]);
    ASSERT_EQ(rec.error, "");
    EXPECT_EQ(rec.dataSize, rec.fileSize - 44);
    EXPECT_EQ(rec.riffSize, rec.fileSize - 8);
    EXPECT_NEAR(double(rec.pcm16.size() / 2), 2.0 * kRate, kFramesPerStep + 16);
    const app_tests::Wav mix = app_tests::ReadWav(out);
    ASSERT_EQ(mix.error, "");
    EXPECT_TRUE(FindStretch(rec.pcm16, AsPcm16(mix.samples)).has_value()) << "the recording is a stretch of the output";
  }
  // Unfinished saves left in a folder.
  static std::vector<std::string> Leftovers(const std::string& where) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(where, ec))
      if (entry.path().extension() == ".part") names.push_back(entry.path().filename().string());
    return names;
  }
  // Root writes everywhere: to meet a folder it may not write, the program then runs as nobody,
  // in folders it may use. False when that is not possible here.
  bool RunAsNobodyWhenRoot(app_tests::TwinDeckRun& run) {
    if (::geteuid() != 0) return true;
    if (::access("/usr/bin/setpriv", X_OK) != 0) return false;
    run.launcher = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    for (const auto& entry : fs::recursive_directory_iterator(folder.path()))
      ::chmod(entry.path().c_str(), entry.is_directory() ? 0777 : 0666);
    ::chmod(folder.path().c_str(), 0777);
    fs::create_directories(folder / "persistent");
    ::chmod((folder / "persistent").c_str(), 0777);
    ::chmod(home.c_str(), 0777);
    return true;
  }
  // Waits (at most 20 s) until the log `err` holds `line`.
  static bool WaitForLog(const std::string& err, const std::string& line) {
    for (int i = 0; i < 20000; ++i) {
      if (app_tests::ReadFile(err).find(line) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // Waits until a save into the music folder has begun.
  bool WaitForSaveToBegin(const std::string& err) { return WaitForLog(err, "Saving " + music + "/rec_"); }

  TempFolder folder;
  std::string data = folder / "data";
  std::string home = folder / "home";
  std::string music = home + "/Music";
};

TEST_F(RecordingEndToEnd, SavesWhatTheOutputPlayedAndNeverReplacesAnEarlierSave) {
  const std::string out = folder / "out.wav";
  ASSERT_NO_FATAL_FAILURE(Run("first", out));

  const std::vector<std::string> saved = Recordings(music);
  ASSERT_EQ(saved.size(), 1u) << app_tests::ReadFile(folder / "first.err");
  EXPECT_TRUE(std::regex_match(saved[0], std::regex(R"(rec_\d\d-\d\d-\d\d_\d\d-\d\d-\d\d\.wav)"))) << saved[0];
  EXPECT_TRUE(Recordings(folder / "persistent").empty());

  const std::string recordingPath = music + "/" + saved[0];
  const app_tests::Wav rec = app_tests::ReadWav(recordingPath);
  ASSERT_EQ(rec.error, "");
  EXPECT_EQ(rec.format, 1);
  EXPECT_EQ(rec.channels, 2);
  EXPECT_EQ(rec.rate, kRate);
  EXPECT_EQ(rec.bits, 16);
  EXPECT_EQ(rec.byteRate, kRate * 4);
  EXPECT_EQ(rec.blockAlign, 4);
  EXPECT_EQ(rec.dataOffset, 44u);
  EXPECT_EQ(rec.dataSize, rec.fileSize - 44);
  EXPECT_EQ(rec.riffSize, rec.fileSize - 8);
  const size_t frames = rec.pcm16.size() / 2;
  EXPECT_NEAR(double(frames), 2.0 * kRate, kFramesPerStep + 16) << "two seconds between the presses";

  const app_tests::Wav mix = app_tests::ReadWav(out);
  ASSERT_EQ(mix.error, "");
  ASSERT_EQ(mix.rate, kRate);
  ASSERT_EQ(mix.channels, 2);
  const auto peak = std::max_element(rec.pcm16.begin(), rec.pcm16.end(),
                                     [](int16_t a, int16_t b) { return std::abs(int(a)) < std::abs(int(b)); });
  ASSERT_NE(peak, rec.pcm16.end());
  EXPECT_GT(std::abs(int(*peak)), 300) << "the deck was playing while it recorded";
  const std::optional<size_t> at = FindStretch(rec.pcm16, AsPcm16(mix.samples));
  ASSERT_TRUE(at.has_value()) << "the recording is a stretch of the output";
  EXPECT_NEAR(double(*at) / kRate, 1.0, 0.05) << "from the first press of the record button";

  // The same again into the same folder: a second file, the first one untouched.
  const std::string firstBytes = app_tests::ReadFile(recordingPath);
  ASSERT_NO_FATAL_FAILURE(Run("second", folder / "out2.wav"));
  const std::vector<std::string> both = Recordings(music);
  ASSERT_EQ(both.size(), 2u) << app_tests::ReadFile(folder / "second.err");
  EXPECT_EQ(app_tests::ReadFile(recordingPath), firstBytes);
  const std::string added = both[0] == saved[0] ? both[1] : both[0];
  const std::string stem = saved[0].substr(0, saved[0].size() - 4);
  // Saved within the same second, the name is taken: "_2" goes before ".wav".
  if (added.starts_with(stem)) EXPECT_EQ(added, stem + "_2.wav");
  const app_tests::Wav again = app_tests::ReadWav(music + "/" + added);
  EXPECT_EQ(again.error, "");
  EXPECT_EQ(again.pcm16.size(), rec.pcm16.size());
}

// A save held at its start (no chunk a frame until a quit comes) is finished by the script's
// quit, and by SIGTERM, before the program ends: whole and valid, under its final name.
TEST_F(RecordingEndToEnd, AQuitOrSigtermDuringASaveFinishesItFirst) {
  app_tests::WriteFile(folder / "script.txt", std::string(kRecordAndSave) + "at 3.6 quit\n");
  app_tests::TwinDeckRun quit = Make("quit", folder / "quit.wav");
  quit.env.push_back("TWINDECK_SAVE_CHUNKS_PER_FRAME=0");
  ASSERT_EQ(app_tests::RunTwinDeck(quit), 0) << app_tests::ReadFile(quit.err);
  ASSERT_NO_FATAL_FAILURE(ExpectCompleteRecording(music, folder / "quit.wav"));
  EXPECT_TRUE(Leftovers(music).empty());
  EXPECT_NE(app_tests::ReadFile(quit.err).find("Saved "), std::string::npos);
  for (const std::string& name : Recordings(music)) fs::remove(music + "/" + name);

  // No quit in the script: the save waits until the signal comes.
  app_tests::WriteFile(folder / "script.txt", kRecordAndSave);
  app_tests::TwinDeckRun term = Make("term", folder / "term.wav");
  term.env.push_back("TWINDECK_SAVE_CHUNKS_PER_FRAME=0");
  term.seconds = 3600;
  const int pid = app_tests::StartTwinDeck(term);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitForSaveToBegin(term.err)) << app_tests::ReadFile(term.err);
  EXPECT_TRUE(Recordings(music).empty()) << "held at its start";
  ::kill(pid, SIGTERM);
  EXPECT_EQ(app_tests::WaitTwinDeck(pid), 0) << app_tests::ReadFile(term.err);
  ASSERT_NO_FATAL_FAILURE(ExpectCompleteRecording(music, folder / "term.wav"));
  EXPECT_TRUE(Leftovers(music).empty());
}

// SIGHUP (a closed terminal) and SIGQUIT end the program as SIGTERM does: a save under way is
// finished first.
TEST_F(RecordingEndToEnd, SighupOrSigquitDuringASaveFinishesItFirst) {
  app_tests::WriteFile(folder / "script.txt", kRecordAndSave);
  for (const int signal : {SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal);
    const std::string name = "signal" + std::to_string(signal);
    app_tests::TwinDeckRun run = Make(name, folder / (name + ".wav"));
    run.env.push_back("TWINDECK_SAVE_CHUNKS_PER_FRAME=0");
    run.seconds = 3600;
    const int pid = app_tests::StartTwinDeck(run);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitForSaveToBegin(run.err)) << app_tests::ReadFile(run.err);
    ::kill(pid, signal);
    EXPECT_EQ(app_tests::WaitTwinDeck(pid), 0) << app_tests::ReadFile(run.err);
    ASSERT_NO_FATAL_FAILURE(ExpectCompleteRecording(music, folder / (name + ".wav")));
    EXPECT_TRUE(Leftovers(music).empty());
    for (const std::string& saved : Recordings(music)) fs::remove(music + "/" + saved);
  }
}

// A recording still running, or stopped and not saved, when the program is told to end by a
// script or a signal is stopped and saved before it ends.
TEST_F(RecordingEndToEnd, AQuitOrSignalDuringARecordingSavesItFirst) {
  // The script's quit two seconds into the recording, and its quit after the dialog was
  // cancelled.
  for (const char* end : {"at 3.0 quit\n", "at 3.0 tap RecBtn\nat 3.3 tap CanselBtn\nat 3.6 quit\n"}) {
    SCOPED_TRACE(end);
    app_tests::WriteFile(
        folder / "script.txt",
        std::string("at 0.3 tap \"UI Root/RightDeck/RightTransport/PlayBtn\"\nat 1.0 tap RecBtn\n") + end);
    ASSERT_NO_FATAL_FAILURE(Run("quit", folder / "quit.wav"));
    ASSERT_NO_FATAL_FAILURE(ExpectCompleteRecording(music, folder / "quit.wav"));
    EXPECT_TRUE(Leftovers(music).empty());
    for (const std::string& saved : Recordings(music)) fs::remove(music + "/" + saved);
  }
  // SIGTERM and SIGHUP while it records: whatever it holds by then is saved whole.
  app_tests::WriteFile(folder / "script.txt",
                       "at 0.3 tap \"UI Root/RightDeck/RightTransport/PlayBtn\"\nat 1.0 tap RecBtn\n");
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    const std::string name = "rec" + std::to_string(signal);
    app_tests::TwinDeckRun run = Make(name, folder / (name + ".wav"));
    run.seconds = 3600;
    const int pid = app_tests::StartTwinDeck(run);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitForLog(run.err, "Recording to ")) << app_tests::ReadFile(run.err);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(pid, signal);
    EXPECT_EQ(app_tests::WaitTwinDeck(pid), 0) << app_tests::ReadFile(run.err);
    const std::vector<std::string> saved = Recordings(music);
    ASSERT_EQ(saved.size(), 1u) << app_tests::ReadFile(run.err);
    const app_tests::Wav rec = app_tests::ReadWav(music + "/" + saved[0]);
    ASSERT_EQ(rec.error, "");
    EXPECT_EQ(rec.dataSize, rec.fileSize - 44);
    EXPECT_GT(rec.pcm16.size(), 2u * kRate / 10) << "holds what was recorded";
    const app_tests::Wav mix = app_tests::ReadWav(folder / (name + ".wav"));
    EXPECT_TRUE(FindStretch(rec.pcm16, AsPcm16(mix.samples)).has_value());
    EXPECT_TRUE(Leftovers(music).empty());
    fs::remove(music + "/" + saved[0]);
  }
}

// Escape while a mix records asks first: DISCARD ends the program without a file, SAVE ends it
// once the file is saved, CANCEL keeps the program running (a later quit saves the take).
TEST_F(RecordingEndToEnd, EscapeDuringARecordingAsksAndQuitsAfterTheChoice) {
  const std::string start =
      "at 0.3 tap \"UI Root/RightDeck/RightTransport/PlayBtn\"\nat 1.0 tap RecBtn\nat 3.0 key escape\n";
  struct Case {
    const char* then;
    size_t files;
  };
  for (const Case& c : {Case{"at 3.5 tap DiscardBtn\n", 0}, Case{"at 3.5 tap SaveBtn\n", 1},
                        Case{"at 3.5 tap CanselBtn\nat 5.0 quit 3\n", 1}}) {
    SCOPED_TRACE(c.then);
    app_tests::WriteFile(folder / "script.txt", start + c.then);
    app_tests::TwinDeckRun run = Make("escape", folder / "escape.wav");
    run.seconds = 60;  // a program that does not end by itself ends here, and fails below
    const int status = app_tests::RunTwinDeck(run);
    const std::string log = app_tests::ReadFile(run.err);
    EXPECT_EQ(status, std::string(c.then).find("quit 3") != std::string::npos ? 3 : 0) << log;
    EXPECT_NE(log.find("Asking whether to save the recording before quitting"), std::string::npos) << log;
    EXPECT_LT(app_tests::ReadWav(folder / "escape.wav").samples.size(), 2u * 10 * kRate) << "ended by the choice";
    EXPECT_EQ(Recordings(music).size(), c.files) << log;
    if (c.files) ASSERT_NO_FATAL_FAILURE(ExpectCompleteRecording(music, folder / "escape.wav"));
    EXPECT_TRUE(Leftovers(music).empty());
    EXPECT_TRUE(Leftovers(folder / "persistent").empty());
    for (const std::string& saved : Recordings(music)) fs::remove(music + "/" + saved);
  }
}

// SIGKILL in the middle of a save leaves nothing under a final "rec_" name, only the locked
// recording file; the next start recovers it whole and says where it is.
TEST_F(RecordingEndToEnd, SigkillDuringASaveLeavesNoBrokenRecordingAndTheNextStartRecoversIt) {
  app_tests::WriteFile(folder / "script.txt", kRecordAndSave);
  app_tests::TwinDeckRun run = Make("kill", folder / "kill.wav");
  run.env.push_back("TWINDECK_SAVE_CHUNKS_PER_FRAME=0");
  run.seconds = 3600;
  const int pid = app_tests::StartTwinDeck(run);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitForSaveToBegin(run.err)) << app_tests::ReadFile(run.err);
  ::kill(pid, SIGKILL);
  EXPECT_EQ(app_tests::WaitTwinDeck(pid), 128 + SIGKILL);
  EXPECT_TRUE(Recordings(music).empty());
  ASSERT_EQ(Leftovers(music).size(), 1u);
  // The kernel may let go of a killed process's files (and their locks) a moment after the
  // process is reaped; a lock still held means another copy runs, and the next start leaves the
  // file alone. So the next start waits until the lock is free.
  const std::string part = music + "/" + Leftovers(music)[0];
  const int fd = ::open(part.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  bool free = false;
  for (int i = 0; i < 10000 && !free; ++i) {
    free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (!free) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::close(fd);
  ASSERT_TRUE(free) << "the killed program's lock is never released";

  app_tests::WriteFile(folder / "script.txt", "at 0.6 quit\n");
  ASSERT_NO_FATAL_FAILURE(Run("next", folder / "next.wav"));
  EXPECT_TRUE(Leftovers(music).empty()) << app_tests::ReadFile(folder / "next.err");
  const std::vector<std::string> saved = Recordings(music);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_TRUE(saved[0].ends_with("_recovered.wav")) << saved[0];
  ASSERT_NO_FATAL_FAILURE(ExpectCompleteRecording(music, folder / "kill.wav"));
  const std::string log = app_tests::ReadFile(folder / "next.err");
  EXPECT_NE(log.find("Recovered the interrupted recording " + music + "/" + saved[0]), std::string::npos) << log;
  EXPECT_NE(log.find("Recovered a recording that was cut short: " + saved[0]), std::string::npos) << "on screen";
}

// A music folder the program may not write to: the dialog comes back with the reason and the
// folder (a second SAVE is possible only while it shows), and its app-folder button saves.
TEST_F(RecordingEndToEnd, AReadOnlyMusicFolderKeepsTheRetryDialogAndTheAppFolderSaves) {
  app_tests::TwinDeckRun run = Make("readonly", folder / "readonly.wav");
  if (!RunAsNobodyWhenRoot(run)) GTEST_SKIP() << "no setpriv to run as another user";
  ::chmod(music.c_str(), 0555);
  app_tests::WriteFile(folder / "script.txt", std::string(kRecordAndSave) +
                                                  "at 3.6 tap SaveBtn\n"
                                                  "at 4.0 tap SaveAppBtn\n"
                                                  "at 4.6 quit\n");
  const int status = app_tests::RunTwinDeck(run);
  ::chmod(music.c_str(), 0755);
  ASSERT_EQ(status, 0) << app_tests::ReadFile(run.err);
  EXPECT_TRUE(Recordings(music).empty());
  EXPECT_TRUE(Leftovers(music).empty());
  const std::string log = app_tests::ReadFile(run.err);
  size_t failures = 0;
  for (size_t at = log.find("failed: Permission denied"); at != std::string::npos;
       at = log.find("failed: Permission denied", at + 1))
    ++failures;
  EXPECT_EQ(failures, 2u) << log;
  ASSERT_NO_FATAL_FAILURE(ExpectCompleteRecording(folder / "persistent", folder / "readonly.wav"));
}

// REC pressed again while a take waits in the save dialog keeps that take (it is saved before
// the new one starts) and the dialog then gives the new take's own size. In a folder that
// refuses both, a failed take that had to leave the voice for a newer one comes back with its
// own retry once the newer one is saved, so both reach the application's folder.
TEST_F(RecordingEndToEnd, ANewTakeNeverReplacesAnUnsavedOneAndEachFailedSaveKeepsItsRetry) {
  const std::string twoTakes =
      "at 0.3 tap \"UI Root/RightDeck/RightTransport/PlayBtn\"\n"
      "at 1.0 tap RecBtn\n"
      "at 3.0 tap RecBtn\n"
      "at 3.3 tap RecBtn\n"
      "at 4.3 tap RecBtn\n";
  app_tests::WriteFile(folder / "script.txt", twoTakes + "at 4.6 tap SaveBtn\nat 5.0 quit\n");
  ASSERT_NO_FATAL_FAILURE(Run("two", folder / "two.wav"));
  const std::string log = app_tests::ReadFile(folder / "two.err");
  std::vector<size_t> frames;
  for (const std::string& name : Recordings(music)) {
    const app_tests::Wav rec = app_tests::ReadWav(music + "/" + name);
    ASSERT_EQ(rec.error, "");
    frames.push_back(rec.pcm16.size() / 2);
    fs::remove(music + "/" + name);
  }
  std::sort(frames.begin(), frames.end());
  ASSERT_EQ(frames.size(), 2u) << log;
  EXPECT_NEAR(double(frames[0]), 1.0 * kRate, kFramesPerStep + 16);
  EXPECT_NEAR(double(frames[1]), 2.0 * kRate, kFramesPerStep + 16);
  // 1 s of 16-bit stereo at 44.1 kHz: 0.17 MiB.
  EXPECT_NE(log.find("The save dialog says: Save the recording? 0.2 MB"), std::string::npos) << log;

  app_tests::TwinDeckRun run = Make("refused", folder / "refused.wav");
  if (!RunAsNobodyWhenRoot(run)) GTEST_SKIP() << "no setpriv to run as another user";
  ::chmod(music.c_str(), 0555);
  // The first take fails in the music folder, waits while the second one is on the voice, and
  // comes back once that one is saved in the application's folder.
  app_tests::WriteFile(folder / "script.txt", twoTakes +
                                                  "at 4.6 tap SaveBtn\n"
                                                  "at 5.0 tap SaveAppBtn\n"
                                                  "at 5.4 tap SaveAppBtn\n"
                                                  "at 5.8 quit\n");
  const int status = app_tests::RunTwinDeck(run);
  ::chmod(music.c_str(), 0755);
  ASSERT_EQ(status, 0) << app_tests::ReadFile(run.err);
  std::vector<size_t> kept;
  for (const std::string& name : Recordings(folder / "persistent"))
    kept.push_back(app_tests::ReadWav(folder / "persistent" + "/" + name).pcm16.size() / 2);
  std::sort(kept.begin(), kept.end());
  ASSERT_EQ(kept.size(), 2u) << app_tests::ReadFile(run.err);
  EXPECT_NEAR(double(kept[0]), 1.0 * kRate, kFramesPerStep + 16);
  EXPECT_NEAR(double(kept[1]), 2.0 * kRate, kFramesPerStep + 16);
}

// Both decks playing with every band of both equalisers all the way up: the master reaches full
// scale but never passes it, and the recording holds it unclamped.
TEST_F(RecordingEndToEnd, TheMasterLimiterKeepsALoudMixWithinFullScale) {
  const std::string script =
      "at 0.3 tap \"UI Root/RightDeck/RightTransport/PlayBtn\"\n"
      "at 0.4 tap \"UI Root/LeftDeck/LeftTransport/PlayBtn\"\n"
      "at 0.5 tap RightEffectsBtn\n"
      "at 1.0 drag RightLowKnob 0 600 0.2\n"
      "at 1.3 drag RightMidKnob 0 600 0.2\n"
      "at 1.6 drag RightHighKnob 0 600 0.2\n"
      "at 1.9 tap LeftEffectsBtn\n"
      "at 2.4 drag LeftLowKnob 0 600 0.2\n"
      "at 2.7 drag LeftMidKnob 0 600 0.2\n"
      "at 3.0 drag LeftHighKnob 0 600 0.2\n"
      "at 3.3 tap RecBtn\n"
      "at 5.3 tap RecBtn\n"
      "at 5.5 tap SaveBtn\n"
      "at 6.0 quit\n";
  app_tests::WriteFile(folder / "script.txt", script);
  // Floats as rendered: an integer file would hide a sample over full scale.
  app_tests::TwinDeckRun run = Make("loud", folder / "loud.wav");
  run.audioOutFormat = "float";
  ASSERT_EQ(app_tests::RunTwinDeck(run), 0) << app_tests::ReadFile(run.err);
  const app_tests::Wav mix = app_tests::ReadWav(folder / "loud.wav");
  ASSERT_EQ(mix.error, "");
  ASSERT_EQ(mix.format, 3);
  float peak = 0;
  size_t atFullScale = 0;
  for (float v : mix.samples) peak = std::max(peak, std::fabs(v)), atFullScale += std::fabs(v) > 0.999f;
  EXPECT_LE(peak, 1.0f);
  EXPECT_GT(atFullScale, 0u) << "the mix reaches the limiter";
  const std::vector<std::string> saved = Recordings(music);
  ASSERT_EQ(saved.size(), 1u);
  const app_tests::Wav rec = app_tests::ReadWav(music + "/" + saved[0]);
  ASSERT_EQ(rec.error, "");
  EXPECT_TRUE(FindStretch(rec.pcm16, AsPcm16(mix.samples)).has_value()) << "the recording holds the limited mix";
}

// The master output file: 32-bit integer PCM by default in the classic 44-byte layout, which
// sox reads without a warning and Python's `wave` module reads at all; the float layout on
// request, which sox reads without a warning too. A path that cannot be written stops the
// program at start with status 2.
TEST_F(RecordingEndToEnd, AudioOutHasAHeaderReadersTakeAndAnUnwritablePathIsRefused) {
  app_tests::WriteFile(folder / "script.txt", "at 0.5 quit\n");
  struct Case {
    std::string format;  // --audio-out-format, empty for the default
    int code;
    size_t dataOffset;
  };
  for (const Case& c : {Case{"", 1, 44}, Case{"float", 3, 58}}) {
    SCOPED_TRACE(c.format);
    const std::string path = folder / ("out" + c.format + ".wav");
    app_tests::TwinDeckRun run = Make("out" + c.format, path);
    run.audioOutFormat = c.format;
    ASSERT_EQ(app_tests::RunTwinDeck(run), 0) << app_tests::ReadFile(run.err);
    const app_tests::Wav out = app_tests::ReadWav(path);
    ASSERT_EQ(out.error, "");
    EXPECT_EQ(out.format, c.code);
    EXPECT_EQ(out.bits, 32);
    EXPECT_EQ(out.channels, 2);
    EXPECT_EQ(out.dataOffset, c.dataOffset);
    EXPECT_EQ(out.riffSize, out.fileSize - 8);
    EXPECT_EQ(out.dataSize, out.fileSize - out.dataOffset);
    EXPECT_NEAR(double(out.samples.size() / 2), 0.5 * kRate, kFramesPerStep + 1);
    if (::access("/usr/bin/sox", X_OK) == 0) {
      EXPECT_EQ(app_tests::RunProgram({"/usr/bin/sox", path, "-n", "stat"}, folder / "sox.log", folder / "sox.err"), 0);
      EXPECT_EQ(app_tests::ReadFile(folder / "sox.err").find("WARN"), std::string::npos)
          << app_tests::ReadFile(folder / "sox.err");
    }
  }
  // Python's wave module takes the default file (it reads integer PCM only); 127: no python3.
  const int python = app_tests::RunProgram(
      {"/usr/bin/env", "python3", "-c",
       // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one program in several lines
       "import sys, wave\n"
       "w = wave.open(sys.argv[1])\n"
       "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes(), len(w.readframes(1 << 30)))",
       folder / "out.wav"},
      folder / "python.log", folder / "python.err");
  if (python != 127) {
    EXPECT_EQ(python, 0) << app_tests::ReadFile(folder / "python.err");
    const app_tests::Wav out = app_tests::ReadWav(folder / "out.wav");
    const size_t frames = out.samples.size() / 2;
    EXPECT_EQ(app_tests::ReadFile(folder / "python.log"),
              "2 4 44100 " + std::to_string(frames) + " " + std::to_string(frames * 8) + "\n");
  }
  app_tests::TwinDeckRun bad = Make("bad", folder / "no/such/folder/out.wav");
  EXPECT_EQ(app_tests::RunTwinDeck(bad), 2);
  EXPECT_NE(app_tests::ReadFile(bad.err).find("--audio-out"), std::string::npos);
}

// A disk that fills up under the --audio-out file (a file-size limit stands for it): the run
// says so and ends with a failure status, not 0.
TEST_F(RecordingEndToEnd, AnAudioOutFileThatCannotBeWrittenCompletelyFailsTheRun) {
  if (::access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "no prlimit to limit the file size";
  app_tests::WriteFile(folder / "script.txt", "at 0.3 tap \"UI Root/RightDeck/RightTransport/PlayBtn\"\nat 3.0 quit\n");
  app_tests::TwinDeckRun run = Make("full", folder / "full.wav");
  // Writes past 256 KB fail with EFBIG, as on a full disk (the signal a write past the limit
  // raises is ignored, and stays ignored across exec).
  run.launcher = {"/bin/sh", "-c", "trap '' XFSZ; exec /usr/bin/prlimit --fsize=262144 \"$@\"", "sh"};
  const int status = app_tests::RunTwinDeck(run);
  const std::string log = app_tests::ReadFile(run.err);
  EXPECT_NE(status, 0) << log;
  EXPECT_NE(log.find("could not be written completely"), std::string::npos) << log;
  EXPECT_LE(fs::file_size(folder / "full.wav"), 262144u);
}

// A 16-bit stereo WAV file of `seconds`, a different tone on each channel (kTrackHz on the left).
constexpr double kTrackHz = 1234;
void WriteLongTrack(const std::string& path, double seconds) {
  const uint32_t frames = uint32_t(seconds * kRate);
  std::vector<int16_t> pcm(size_t(frames) * 2);
  for (size_t i = 0; i < frames; ++i) {
    pcm[2 * i] = int16_t(9000 * std::sin(2 * std::numbers::pi * kTrackHz * double(i) / kRate));
    pcm[2 * i + 1] = int16_t(7000 * std::sin(2 * std::numbers::pi * 1587 * double(i) / kRate) + 300 * int(i % 7));
  }
  std::string wav = "RIFF____WAVEfmt ";
  auto put = [&wav](uint32_t v, int bytes) {
    for (int b = 0; b < bytes; ++b) wav.push_back(char(v >> (8 * b)));
  };
  put(16, 4), put(1, 2), put(2, 2), put(kRate, 4), put(kRate * 4, 4), put(4, 2), put(16, 2);
  wav += "data";
  put(frames * 4, 4);
  wav.append(reinterpret_cast<const char*>(pcm.data()), pcm.size() * 2);
  const uint32_t riff = uint32_t(wav.size() - 8);
  for (int b = 0; b < 4; ++b) wav[4 + size_t(b)] = char(riff >> (8 * b));
  app_tests::WriteFile(path, wav);
}

// Where `name` stands in the console's browser listing of `folder` (1: the first row after the
// up entry); 0 when it is not listed.
size_t BrowserRow(const std::string& folder, const std::string& name) {
  const auto listing = media::FolderListing::Read(folder, [](const std::string& path, std::uintmax_t size) {
    const std::string ext = fs::path(path).extension().string();
    return (ext == ".wav" || ext == ".mp3") && size <= media::FileBrowser::kMaxFileBytes;
  });
  size_t row = 1;
  for (const auto* group : {&listing.folders, &listing.files})
    for (const media::ListedEntry& e : *group) {
      if (e.name == name) return row;
      ++row;
    }
  return 0;
}

// The recorder's 16-bit value of an output sample: x 32767, truncated, within full scale.
int16_t RecorderPcm16(float x) { return int16_t(std::clamp(x * 32767.0f, -32767.0f, 32767.0f)); }

// The real program in real time (SDL's disk audio driver paces the device thread and writes
// what the device played; the dummy video driver draws in software, unseen): the right deck
// plays, a recording starts, and a 3.5-minute WAV picked in the browser is loaded on the left
// deck (decoded twice and its waveform computed) in the middle of it. The saved recording must
// be exactly a stretch of what the device played, as long as the recording ran, with nothing
// lost, and the --audio-out file must hold the same output.
TEST_F(RecordingEndToEnd, ALongTrackLoadedDuringARecordingLeavesNoGap) {
  // The track lives under the build folder, whose listings on the way from the root are short
  // and steady, unlike a shared temporary folder's.
  const TempFolder tracks(std::string(TWINDECK_BINARY_DIR) + "/tests");
  ASSERT_FALSE(tracks.path().empty());
  const std::string trackName = "long track.wav";
  WriteLongTrack(tracks / trackName, 215);  // just under the browser's 38 MB

  // The browser opens at the root: a window tall enough to show every row on the way.
  std::vector<std::string> steps;
  size_t rows = BrowserRow(tracks.path(), trackName);
  fs::path at = "/";
  for (const fs::path& part : fs::path(tracks.path()).relative_path()) {
    rows = std::max(rows, BrowserRow(at.string(), part.string()));
    steps.push_back(part.string());
    at /= part;
  }
  const int height = std::max(360, int(std::ceil((248 + 64.0 * double(rows + 4)) / 2)));
  if (height > 4000) GTEST_SKIP() << "a folder on the way lists " << rows << " rows: too many to show";

  std::ostringstream script;
  double t = 0.5;
  script << "at 0.3 tap \"UI Root/RightDeck/RightTransport/PlayBtn\"\n";
  script << "at " << t << " tap LeftAddTrackBtn\n";
  for (const std::string& step : steps) script << "at " << (t += 0.2) << " tap \"" << step << "\"\n";
  script << "at " << (t += 0.2) << " tap \"" << trackName << "\"\n";
  t += 0.4;  // the pick opens the deck's playlist at the new entry
  // The entry's tap decodes the track again and puts it on the deck, a third into the recording.
  const double start = t += 0.5, load = start + 0.7, stop = start + 2.2;
  script << "at " << start << " tap RecBtn\n";
  script << "at " << load << " tap \"PlaylistFileEntry(Clone)\"\n";
  script << "at " << stop << " tap RecBtn\n";
  script << "at " << stop + 0.2 << " tap SaveBtn\n";
  script << "at " << stop + 0.4 << " quit\n";
  app_tests::WriteFile(folder / "script.txt", script.str());

  const std::string device = folder / "device.raw";
  app_tests::TwinDeckRun run = Make("load", folder / "load.wav");
  run.realTime = true;
  run.size = "640x" + std::to_string(height);
  // 441-frame buffers last exactly the disk driver's 10 ms pause between them.
  run.args = {"--audio-buffer", "441"};
  run.env.insert(run.env.end(), {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + device,
                                 "SDL_DISKAUDIODELAY"});
  ASSERT_EQ(app_tests::RunTwinDeck(run), 0) << app_tests::ReadFile(run.err);
  const std::string log = app_tests::ReadFile(run.err);
  ASSERT_NE(log.find("Audio output: disk driver"), std::string::npos) << log;
  EXPECT_EQ(log.find("fell behind"), std::string::npos) << log;
  EXPECT_EQ(log.find("misses"), std::string::npos) << log;
  const std::vector<std::string> saved = Recordings(music);
  ASSERT_EQ(saved.size(), 1u) << log;
  const app_tests::Wav rec = app_tests::ReadWav(music + "/" + saved[0]);
  ASSERT_EQ(rec.error, "");
  ASSERT_EQ(rec.channels, 2);
  EXPECT_EQ(rec.dataSize, rec.fileSize - 44);
  const size_t frames = rec.pcm16.size() / 2;
  // As long as it ran: not longer (the disk driver sleeps 10 ms a buffer, so the device cannot
  // outrun the wall clock; a slow frame may delay a press), and not cut short at the load. On a
  // loaded machine those sleeps overrun and the device plays well under real time, so how much
  // shorter it may be is no measure; a gap shows in the unbroken stretch below.
  EXPECT_LE(double(frames) / kRate, stop - start + 0.5);
  EXPECT_GT(double(frames) / kRate, 0.5 * (stop - start));
  // The long track came during the recording: its tone is in the last half second, not the first.
  const std::vector<float> left = testing_support::Channel(rec.samples, 0);
  ASSERT_GT(left.size(), size_t(kRate));
  const std::span<const float> first(left.data(), kRate / 2), last(left.data() + left.size() - kRate / 2, kRate / 2);
  EXPECT_LT(testing_support::ToneAmplitude(first, kTrackHz), 0.01);
  EXPECT_GT(testing_support::ToneAmplitude(last, kTrackHz), 0.05) << "the long track plays when the recording stops";

  // What the device played, as the recorder quantises it.
  const std::string raw = app_tests::ReadFile(device);
  std::vector<float> played(raw.size() / sizeof(float));
  std::memcpy(played.data(), raw.data(), played.size() * sizeof(float));
  std::vector<int16_t> playedPcm(played.size());
  std::transform(played.begin(), played.end(), playedPcm.begin(), RecorderPcm16);
  const auto audible = std::find_if(rec.pcm16.begin(), rec.pcm16.end(), [](int16_t s) { return s != 0; });
  ASSERT_NE(audible, rec.pcm16.end()) << "the right deck plays";
  const size_t lead = size_t(audible - rec.pcm16.begin());
  std::optional<size_t> from;
  for (size_t f = 0; !from && 2 * f + rec.pcm16.size() <= playedPcm.size(); ++f)
    if (playedPcm[2 * f + lead] == rec.pcm16[lead] &&
        std::equal(rec.pcm16.begin(), rec.pcm16.end(), playedPcm.begin() + long(2 * f)))
      from = f;
  ASSERT_TRUE(from.has_value()) << "the recording is one unbroken stretch of what the device played";

  // The --audio-out file holds the device's output from our first buffer on (the device played
  // silence of its own while it was still paused).
  const app_tests::Wav out = app_tests::ReadWav(folder / "load.wav");
  ASSERT_EQ(out.error, "");
  auto firstSound = [](const std::vector<float>& v) {
    return size_t(std::find_if(v.begin(), v.end(), [](float x) { return x != 0; }) - v.begin());
  };
  ASSERT_LT(firstSound(out.samples), out.samples.size());
  ASSERT_GE(firstSound(played), firstSound(out.samples));
  const size_t silence = firstSound(played) - firstSound(out.samples);
  ASSERT_GE(out.samples.size() + silence, 2 * (*from + frames));
  ASSERT_LE(out.samples.size() + silence, played.size());
  for (size_t i = 0; i < out.samples.size(); ++i)
    ASSERT_NEAR(out.samples[i], played[silence + i], 0x1p-31) << "sample " << i << " of " << out.samples.size();
}

// The microphone button in the settings panel records a second from SDL's disk driver: the file
// holds what the device captured, sample for sample from the start of its input, and no silence
// for the frames the capture had not delivered. The capture runs on its own thread at its own
// pace, so this run keeps time by the wall clock (no --fixed-dt): the second lasts a second for
// the capture too, however fast or slow the frames are.
TEST_F(RecordingEndToEnd, TheMicrophonesLengthIsWhatTheDeviceCaptured) {
  std::vector<float> input(20 * kRate);
  for (size_t i = 0; i < input.size(); ++i)
    input[i] = 0.5f * float(std::sin(2 * std::numbers::pi * 441 * double(i) / kRate)) + 0.3f * float(i % 7) / 7;
  const std::string raw = folder / "mic.raw";
  std::ofstream(raw, std::ios::binary)
      .write(reinterpret_cast<const char*>(input.data()), std::streamsize(input.size() * sizeof(float)));
  app_tests::WriteFile(folder / "script.txt",
                       "at 0.3 tap SettingsBtn\n"
                       "at 0.5 tap MicBtn\n"
                       "at 1.5 tap MicBtn\n"
                       "at 1.8 quit\n");
  app_tests::TwinDeckRun run = Make("mic", folder / "mic-out.wav");
  run.realTime = true;
  run.args = {"--headless"};
  // 10 ms between buffers of 1024: about 100,000 samples a second, more than the frame clock's
  // 44,100, and the 20 s of input last a loaded machine's slowest frames.
  run.env.insert(run.env.end(), {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIODELAY=10", "SDL_DISKAUDIOFILEIN=" + raw,
                                 "SDL_DISKAUDIOFILE=" + (folder / "disk-out.raw")});
  ASSERT_EQ(app_tests::RunTwinDeck(run), 0) << app_tests::ReadFile(run.err);
  const std::string log = app_tests::ReadFile(run.err);
  if (log.find("Microphone not Connected") != std::string::npos)
    GTEST_SKIP() << "SDL's disk driver lists no capture device";

  std::vector<std::string> mics;
  for (const auto& entry : fs::directory_iterator(music))
    if (entry.path().filename().string().starts_with("mic_")) mics.push_back(entry.path().string());
  ASSERT_EQ(mics.size(), 1u) << log;
  const app_tests::Wav mic = app_tests::ReadWav(mics[0]);
  ASSERT_EQ(mic.error, "");
  EXPECT_EQ(mic.channels, 2);
  EXPECT_EQ(mic.rate, 22050);
  ASSERT_GT(mic.pcm16.size(), 1024u) << "something was captured";
  // Past the end of its file the disk driver captures silence.
  for (size_t i = 0; i < mic.pcm16.size(); ++i)
    ASSERT_EQ(mic.pcm16[i], i < input.size() ? int16_t(input[i] * 32767.0f) : 0)
        << "sample " << i << " of " << mic.pcm16.size();
  EXPECT_NE(log.find("nexttrim" + std::to_string(mic.pcm16.size())), std::string::npos);
}

// A microphone recording whose save fails says why in the results line, where the mix's
// failures are shown, and the next tap saves it in the application's folder.
TEST_F(RecordingEndToEnd, AFailedMicrophoneSaveIsReportedWhereTheMixsFailuresAre) {
  std::vector<float> input(10 * kRate);
  for (size_t i = 0; i < input.size(); ++i)
    input[i] = 0.4f * float(std::sin(2 * std::numbers::pi * 441 * double(i) / kRate));
  const std::string raw = folder / "mic.raw";
  std::ofstream(raw, std::ios::binary)
      .write(reinterpret_cast<const char*>(input.data()), std::streamsize(input.size() * sizeof(float)));
  app_tests::WriteFile(folder / "script.txt",
                       "at 0.3 tap SettingsBtn\n"
                       "at 1.0 tap MicBtn\n"
                       "at 3.0 tap MicBtn\n"
                       "at 3.6 tap MicBtn\n"
                       "at 4.2 quit\n");
  app_tests::TwinDeckRun run = Make("micfail", folder / "micfail-out.wav");
  run.env.insert(run.env.end(), {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIODELAY=1", "SDL_DISKAUDIOFILEIN=" + raw,
                                 "SDL_DISKAUDIOFILE=" + (folder / "disk-out.raw")});
  if (!RunAsNobodyWhenRoot(run)) GTEST_SKIP() << "no setpriv to run as another user";
  ::chmod(music.c_str(), 0555);
  const int status = app_tests::RunTwinDeck(run);
  ::chmod(music.c_str(), 0755);
  const std::string log = app_tests::ReadFile(run.err);
  ASSERT_EQ(status, 0) << log;
  if (log.find("Microphone not Connected") != std::string::npos)
    GTEST_SKIP() << "SDL's disk driver lists no capture device";
  EXPECT_NE(log.find("On screen: Microphone not saved (Permission denied: " + music + "). Tap to save again"),
            std::string::npos)
      << log;
  size_t mics = 0;
  for (const auto& entry : fs::directory_iterator(folder / "persistent"))
    mics += entry.path().filename().string().starts_with("mic_");
  EXPECT_EQ(mics, 1u) << log;
}

}  // namespace
