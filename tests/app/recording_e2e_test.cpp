// Recording the mix in the real program: the record button pressed twice around two seconds of
// a playing deck, then the dialog's save button. The file lands in the music folder of the home
// it runs in, as 16-bit stereo WAV holding exactly what went to the output, and a second
// recording saved in the same place never replaces the first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "app_run_support.h"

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

class RecordingEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(app_tests::MakeTinyPacks(data, folder / "packs.log", folder / "packs.err"), 0)
        << app_tests::ReadFile(folder / "packs.err");
    fs::create_directories(music);
    fs::create_directories(home + "/.config");
    // 0.3 s: the right deck plays its first song. 1.0 s and 3.0 s: the record button starts and
    // stops the recording (each press acts on its release, one frame later). 3.2 s: save.
    app_tests::WriteFile(folder / "script.txt",
                         "at 0.3 tap \"UI Root/RightDeck/RightTransport/PlayBtn\"\n"
                         "at 1.0 tap RecBtn\n"
                         "at 3.0 tap RecBtn\n"
                         "at 3.2 tap SaveBtn\n"
                         "at 4.0 quit\n");
  }

  // One run of the script; its master output goes to `audioOut`.
  void Run(const std::string& name, const std::string& audioOut) {
    app_tests::TwinDeckRun run;
    run.script = folder / "script.txt";
    run.audioOut = audioOut;
    run.data = data;
    run.persistent = folder / "persistent";
    run.log = folder / (name + ".log");
    run.err = folder / (name + ".err");
    // Only the home's own Music folder is a candidate.
    run.env = {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config", "XDG_MUSIC_DIR"};
    ASSERT_EQ(app_tests::RunTwinDeck(run), 0) << app_tests::ReadFile(run.err);
  }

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

}  // namespace
