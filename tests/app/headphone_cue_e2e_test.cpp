// The headphone cue through the real program: two decks play, the left fader goes down, then the
// left deck is cued. The master file is the same as in a run without the cue, and the --cue-out
// file holds the left deck from the tap on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app_run_support.h"
#include "app_test_files.h"

namespace {

constexpr int kRate = 44100;

double Peak(const std::vector<float>& samples, double fromSeconds, double toSeconds) {
  double peak = 0;
  const size_t from = std::min(samples.size(), size_t(fromSeconds * kRate) * 2);
  const size_t to = std::min(samples.size(), size_t(toSeconds * kRate) * 2);
  for (size_t i = from; i < to; ++i) peak = std::max(peak, double(std::fabs(samples[i])));
  return peak;
}

class HeadphoneCueEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(app_tests::MakeTinyPacks(data, folder / "packs.log", folder / "packs.err"), 0)
        << app_tests::ReadFile(folder / "packs.err");
  }
  // The master and cue files of one run; `cueAt` adds a tap on the left CUE button.
  void Run(const std::string& name, const std::string& cueTap) {
    app_tests::WriteFile(folder / (name + ".txt"),
                         "at 0.3 tap \"UI Root/LeftDeck/LeftTransport/PlayBtn\"\n"
                         "at 0.4 tap \"UI Root/RightDeck/RightTransport/PlayBtn\"\n"
                         "at 0.6 drag LeftVolume 0 -400 0.2\n" +
                             cueTap + "at 3.0 quit\n");
    app_tests::TwinDeckRun run;
    run.script = folder / (name + ".txt");
    run.audioOut = folder / (name + ".wav");
    run.args = {"--cue-out", folder / (name + "-cue.wav")};
    run.data = data;
    run.persistent = folder / (name + "-persistent");
    run.log = folder / (name + ".log");
    run.err = folder / (name + ".err");
    ASSERT_EQ(app_tests::RunTwinDeck(run), 0) << app_tests::ReadFile(run.err);
  }

  app_tests::TempFolder folder;
  std::string data = folder / "data";
};

TEST_F(HeadphoneCueEndToEnd, CueOutHoldsTheCuedDeckAndTheMasterNeverHearsIt) {
  ASSERT_NO_FATAL_FAILURE(Run("plain", ""));
  ASSERT_NO_FATAL_FAILURE(Run("cued", "at 1.5 tap LeftCueBtn\n"));
  const app_tests::Wav plain = app_tests::ReadWav(folder / "plain.wav");
  const app_tests::Wav cued = app_tests::ReadWav(folder / "cued.wav");
  const app_tests::Wav cue = app_tests::ReadWav(folder / "cued-cue.wav");
  const app_tests::Wav silentCue = app_tests::ReadWav(folder / "plain-cue.wav");
  ASSERT_EQ(cue.error, "");
  ASSERT_EQ(cued.error, "");
  EXPECT_EQ(cue.rate, cued.rate);
  EXPECT_EQ(cue.channels, 2);
  EXPECT_EQ(cue.samples.size(), cued.samples.size());
  EXPECT_EQ(cued.samples, plain.samples) << "the master must not change when a deck is cued";
  EXPECT_GT(Peak(cued.samples, 1.0, 2.9), 0.01) << "the right deck plays on the master";
  EXPECT_EQ(Peak(cue.samples, 0.0, 1.4), 0.0) << "nothing is cued before the tap";
  EXPECT_GT(Peak(cue.samples, 1.7, 2.9), 0.01) << "the cued deck is heard with its fader down";
  EXPECT_EQ(Peak(silentCue.samples, 0.0, 3.0), 0.0);
}

}  // namespace
