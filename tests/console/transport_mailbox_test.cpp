/*
 * Drives the console through SettingsStore instead of clicks: a test writes 1 to a key, steps one
 * frame, then expects the key back at 0 and the matching effect on a deck or the crossfader. The
 * last test covers frames in which no key was set.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/store/settings_store.h"
#include "support/console_fixture.h"

namespace {

using engine::SettingsStore;
using testing_support::ConsoleWorld;

// The check runs after one frame and again after four, so it must describe a state that lasts.
struct PressCase {
  const char* key;
  std::function<void(ConsoleWorld&)> check;
};

// Each case starts with the right deck playing song 0 and the left paused on song 1, both at 0.1.
// That is why "playR" must pause and "playL" must start.
class TransportMailboxTest : public ::testing::TestWithParam<PressCase> {
 protected:
  void SetUp() override {
    world.Build();
    PlaySong(world.right, 0);
    PlaySong(world.left, 1);
    world.main->PauseDisk(world.left.disk, world.left.voice);
  }
  void PlaySong(testing_support::ConsoleDeck& deck, int position) {
    deck.voice->SetClip((*world.pack->songs)[position]);
    deck.control->curSong = position;
    world.main->PlayDisk(deck.disk, deck.voice);
    deck.voice->SetTime(0.1);
  }
  ConsoleWorld world;
};

// A key set to 1 is back at 0 within one frame and its button was clicked once.
TEST_P(TransportMailboxTest, APressIsTakenOnceInTheNextFrame) {
  const PressCase& c = GetParam();
  SettingsStore::SetInt(c.key, 1);
  world.Step(1);
  EXPECT_EQ(SettingsStore::GetInt(c.key), 0);
  c.check(world);
  // A press taken twice would show here: "nextR" would move on from song 2 to 4, and "playR" would
  // start the deck again.
  world.Step(3);
  c.check(world);
}

// The right deck cycles through 0, 2, 4 and the left through 1, 3, 5, so previous wraps from 0 to
// 4 and from 1 to 5.
INSTANTIATE_TEST_SUITE_P(
    , TransportMailboxTest,
    ::testing::Values(PressCase{"nextR", [](ConsoleWorld& w) { EXPECT_EQ(w.right.control->curSong, 2); }},
                      PressCase{"prevR", [](ConsoleWorld& w) { EXPECT_EQ(w.right.control->curSong, 4); }},
                      PressCase{"playR", [](ConsoleWorld& w) { EXPECT_FALSE(w.right.voice->isPlaying()); }},
                      PressCase{"nextL", [](ConsoleWorld& w) { EXPECT_EQ(w.left.control->curSong, 3); }},
                      PressCase{"prevL", [](ConsoleWorld& w) { EXPECT_EQ(w.left.control->curSong, 5); }},
                      PressCase{"playL", [](ConsoleWorld& w) { EXPECT_TRUE(w.left.voice->isPlaying()); }},
                      PressCase{"synh",
                                [](ConsoleWorld& w) {
                                  // Only the playing deck restarts. The exact 0 must hold at the
                                  // second check too, so it relies on stepped frames not advancing
                                  // the voice.
                                  EXPECT_DOUBLE_EQ(w.right.voice->time(), 0);
                                  EXPECT_NEAR(w.left.voice->time(), 0.1, 1e-3);
                                }}),
    [](const auto& info) { return std::string(info.param.key); });

// Two cases hit the limits: 0.95 plus 0.1 stops at 1, and 0.05 minus 0.1 stops at 0.
struct CrossCase {
  const char* key;
  float from;
  float to;
};

class TransportCrossfadeTest : public ::testing::TestWithParam<CrossCase> {
 protected:
  void SetUp() override { world.Build(); }
  ConsoleWorld world;
};

TEST_P(TransportCrossfadeTest, MovesTheCrossfaderByATenthWithinItsRange) {
  const CrossCase& c = GetParam();
  world.crossFade->SetValue(c.from);
  SettingsStore::SetInt(c.key, 1);
  world.Step(1);
  EXPECT_EQ(SettingsStore::GetInt(c.key), 0);
  EXPECT_NEAR(world.crossFade->value(), c.to, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(, TransportCrossfadeTest,
                         ::testing::Values(CrossCase{"crossPlus", 0.5f, 0.6f}, CrossCase{"crossPlus", 0.95f, 1.0f},
                                           CrossCase{"crossMinus", 0.5f, 0.4f}, CrossCase{"crossMinus", 0.05f, 0.0f}),
                         [](const auto& info) {
                           // Each key appears twice, so the starting value is added to keep names
                           // unique, as in crossPlus50.
                           return std::string(info.param.key) + std::to_string(int(info.param.from * 100));
                         });

// Polling must not create keys: the reset to 0 is written only after a press.
TEST(TransportMailboxIdleTest, UnsetKeysStayUnwritten) {
  ConsoleWorld world;
  world.Build();
  world.Step(3);
  for (const char* key : {"playL", "nextR", "synh", "crossPlus"}) EXPECT_FALSE(SettingsStore::HasKey(key)) << key;
}

}  // namespace
