/*
 * Runs the analyzer directly on synthetic clips whose tempo and first beat are known, and compares
 * what it finds with them. Clips without a usable beat, and a stop requested beforehand, must give
 * an error text and no tempo. The last test covers the content key, which has to depend on the
 * audio alone.
 */
#include "engine/analysis/track_analyzer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/analysis/content_key.h"
#include "support/audio_signal.h"
#include "support/beat_signal.h"

namespace {

using engine::TrackAnalyzer;
using testing_support::BeatClip;
using testing_support::BeatSignal;

// Distance of `t` to the nearest beat of a grid with the given first beat and period.
double PhaseError(double t, double firstBeat, double period) {
  // fmod keeps the sign of its first argument, so a time before firstBeat needs one period added.
  // With period 0.5 and firstBeat 0.3, t = 0.25 gives -0.05, then 0.45, and the nearer side is
  // 0.05. The period must be positive.
  double d = std::fmod(t - firstBeat, period);
  if (d < 0) d += period;
  return std::min(d, period - d);
}

// Tempi across the DJ range, where the half or the double of 92.5 and 174 would also fit it, and a
// rate other than 44.1 kHz.
TEST(TrackAnalysisTempoTest, FindsTempoAndBeatPhase) {
  struct Case {
    double bpm, firstBeat;
    int frequency;
  };
  for (const Case c :
       {Case{75.0, 0.30, 44100}, Case{92.5, 0.05, 44100}, Case{128.0, 1.00, 48000}, Case{174.0, 0.40, 44100}}) {
    SCOPED_TRACE(c.bpm);
    const auto clip = BeatClip({c.bpm, 14.0, c.firstBeat, c.frequency});
    const auto result = TrackAnalyzer().Analyze(*clip);
    ASSERT_TRUE(result.hasTempo()) << result.error;
    EXPECT_NEAR(result.bpm, c.bpm, 0.05);
    // Compared modulo one beat, since the grid may begin on a different beat than the clip's
    // first. At 174 BPM a beat lasts about 345 ms, so a grid locked half a beat off misses by
    // about 172 ms.
    EXPECT_LT(PhaseError(result.grid.firstBeatSeconds(), c.firstBeat, 60.0 / c.bpm), 0.010);
    EXPECT_TRUE(result.hasLoudness());
    EXPECT_LT(result.lufs, -5.0);
    EXPECT_GT(result.lufs, -40.0);
  }
}

TEST(TrackAnalysisTempoTest, OctaveFollowsTheRange) {
  const auto clip = BeatClip({100.0, 14.0, 0.2, 44100});
  engine::AnalysisOptions fast;
  // 100 BPM lies outside this range and so does its half, 50; only the double, 200, fits.
  fast.range = {140.0, 220.0};
  const auto result = TrackAnalyzer(fast).Analyze(*clip);
  ASSERT_TRUE(result.hasTempo()) << result.error;
  EXPECT_NEAR(result.bpm, 200.0, 0.1);
}

TEST(TrackAnalysisTempoTest, BadInputsGiveNoTempo) {
  struct Bad {
    const char* what;
    engine::SoundClipPtr clip;
  };
  // The two second clip does have a regular beat, but only four of them: 0.1, 0.6, 1.1 and 1.6 s.
  const Bad cases[] = {
      {"silence", testing_support::ConstantClip(0.0f, 44100 * 12)},
      {"two seconds", BeatClip({120.0, 2.0, 0.1, 44100})},
      {"noise", testing_support::NoiseClip(12.0)},
      {"random clicks", testing_support::RandomClicksClip(12.0)},
  };
  for (const Bad& bad : cases) {
    const auto result = TrackAnalyzer().Analyze(*bad.clip);
    EXPECT_FALSE(result.hasTempo()) << bad.what << " gave " << result.bpm;
    // A missing tempo has to come with an empty grid and a reason, so the three fields never
    // contradict each other.
    EXPECT_TRUE(result.grid.empty()) << bad.what;
    EXPECT_FALSE(result.error.empty()) << bad.what;
  }
  EXPECT_FALSE(TrackAnalyzer().Analyze(*testing_support::ConstantClip(0.0f, 44100 * 12)).hasLoudness());
}

TEST(TrackAnalysisTempoTest, StopsWhenCancelled) {
  std::stop_source stop;
  // Requested before the analysis starts, so the outcome does not depend on timing.
  stop.request_stop();
  const auto result = TrackAnalyzer().Analyze(*BeatClip({120.0, 12.0, 0.1, 44100}), stop.get_token());
  EXPECT_FALSE(result.hasTempo());
  EXPECT_EQ(result.error, "cancelled");
}

TEST(TrackAnalysisTempoTest, ContentKeyFollowsTheAudio) {
  const auto a = BeatClip({120.0, 3.0, 0.1, 44100});
  const auto same = BeatClip({120.0, 3.0, 0.1, 44100});
  const auto other = BeatClip({121.0, 3.0, 0.1, 44100});
  EXPECT_FALSE(engine::ContentKey(*a).empty());
  EXPECT_EQ(engine::ContentKey(*a), engine::ContentKey(*same));
  EXPECT_NE(engine::ContentKey(*a), engine::ContentKey(*other));
  // Long clips are keyed by their edges and length: a change in the last megabyte still counts.
  const auto longClip = BeatClip({120.0, 30.0, 0.1, 44100});
  // Taken before the edit, because SetData changes this same clip in place.
  const std::string before = engine::ContentKey(*longClip);
  const std::vector<float> loud(size_t(longClip->channels()), 0.9f);  // one frame
  // Overwrites a single frame ten frames before the end, leaving the length as it was, so only the
  // changed samples can alter the key.
  ASSERT_TRUE(longClip->SetData(loud.data(), 1, longClip->samples() - 10));
  EXPECT_NE(engine::ContentKey(*longClip), before);
}

}  // namespace
