/*
 * Checks the plan that brings one deck into time with another. Each deck is a beat grid, a
 * position, a fader rate and a second speed factor; the plan answers with a new fader rate and a
 * new position for the first deck only. The table compares both with worked values, then applies
 * them and checks tempo and phase again.
 */
#include "console/beat_sync.h"

#include <gtest/gtest.h>

#include <cmath>

namespace console_tests {
namespace {

using console::BeatSync;
using console::SyncDeck;
using engine::BeatGrid;

// After the plan, both decks must sound at the same tempo, and this deck's beat phase (at its new
// position) must equal the other's, having moved by less than half a beat.
TEST(BeatSyncTest, TempoAndPhaseOfATableOfCases) {
  struct Case {
    const char* what;
    double bpm, firstBeat, position, fader, other;       // this deck
    double oBpm, oFirstBeat, oPosition, oFader, oOther;  // the other deck
    double rate;                                         // expected fader rate
    double seek;                                         // expected new position
  };
  // In the second row 126 / 120 gives the rate 1.05. The other deck is a quarter beat past a beat
  // and this one is on a beat, so it moves 0.25 * 0.5 s, to 10.125.
  const Case cases[] = {
      {"same tempo, in phase", 120, 0.0, 10.0, 1, 1, 120, 0.0, 4.0, 1, 1, 1.0, 10.0},
      {"slower deck, quarter beat behind", 120, 0.0, 10.0, 1, 1, 126, 0.1, 0.1 + 10.25 * 60 / 126, 1, 1, 1.05,
       10.0 + 0.25 * 0.5},
      {"other deck's fader and pitch effect count", 100, 0.2, 3.2, 1.03, 1, 128, 0.0, 0.0, 0.96, 1.1,
       128 * 0.96 * 1.1 / 100, 3.2},
      {"this deck's pitch effect is kept", 128, 0.0, 1.0, 1, 1.2, 128, 0.0, 1.0, 1, 1, 1 / 1.2, 1.0},
      {"other ahead by 0.4 beat: forward", 120, 0.0, 2.0, 1, 1, 120, 0.0, 0.2, 1, 1, 1.0, 2.2},
      {"other ahead by 0.6 beat: back by 0.4", 120, 0.0, 2.0, 1, 1, 120, 0.0, 0.3, 1, 1, 1.0, 2.0 - 0.2},
      {"across a beat boundary", 120, 0.0, 1.95, 1, 1, 120, 0.0, 0.05, 1, 1, 1.0, 2.05},
      {"before the first beat", 90, 1.0, 0.5, 1, 1, 90, 0.0, 10.0, 1, 1, 1.0, 1.0 - 2.0 / 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BeatGrid grid = BeatGrid::Constant(c.firstBeat, c.bpm), otherGrid = BeatGrid::Constant(c.oFirstBeat, c.oBpm);
    // The decks point at the grids above, which have to outlive them.
    const SyncDeck self{&grid, c.position, c.fader, c.other}, other{&otherGrid, c.oPosition, c.oFader, c.oOther};
    const auto plan = BeatSync::Plan(self, other);
    ASSERT_TRUE(plan);
    EXPECT_NEAR(plan->faderRate, c.rate, 1e-9);
    EXPECT_NEAR(plan->seekSeconds, c.seek, 1e-9);
    const SyncDeck after{&grid, plan->seekSeconds, plan->faderRate, c.other};
    EXPECT_NEAR(after.EffectiveBpm(), other.EffectiveBpm(), 1e-9);
    const double phase = grid.BeatAt(plan->seekSeconds), otherPhase = otherGrid.BeatAt(c.oPosition);
    // The remainder is the distance to the nearest whole beat, so phases of 0.999 and 0.001 count
    // as close.
    EXPECT_NEAR(std::remainder(phase - otherPhase, 1.0), 0.0, 1e-9);
    // Without this a seek several whole beats away would pass the phase check too.
    EXPECT_LE(std::fabs(grid.BeatAt(plan->seekSeconds) - grid.BeatAt(c.position)), 0.5 + 1e-9);
  }
}

TEST(BeatSyncTest, NothingWithoutATempoOrAStandingDeck) {
  const BeatGrid grid = BeatGrid::Constant(0, 120), none;
  EXPECT_FALSE(BeatSync::Plan({&none, 0, 1, 1}, {&grid, 0, 1, 1}));
  EXPECT_FALSE(BeatSync::Plan({&grid, 0, 1, 1}, {nullptr, 0, 1, 1}));
  // A standing deck has an effective tempo of 0, which no fader rate can bring up to the other's.
  EXPECT_FALSE(BeatSync::Plan({&grid, 0, 1, 0}, {&grid, 0, 1, 1}));
  EXPECT_FALSE(BeatSync::Plan({&grid, 0, 1, 1}, {&grid, 0, 1, 0}));
}

}  // namespace
}  // namespace console_tests
