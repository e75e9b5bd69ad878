/*
 * Checks how a deck's tempo fader turns its position into the voice's playing rate, and how the
 * nudge, sync and keyboard controls act on it. The range is a static setting kept in the settings
 * store, while each fader holds its own position and writes to the voice of its `disk`. A fader
 * therefore needs its disk, and frames to run, before a test moves it.
 */
#include "console/tempo_fader.h"

#include <gtest/gtest.h>

#include "console/beat_looper.h"
#include "console/beat_shortcuts.h"
#include "console/deck_sync.h"
#include "console/deck_tempo.h"
#include "console/tempo_nudge.h"
#include "deck_world.h"
#include "engine/core/node.h"
#include "engine/input/key.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widget.h"

namespace console_tests {
namespace {

using console::TempoFader;

// The disk is assigned before the two frames run, so the fader's first frame already knows its
// deck.
TempoFader& MakeFader(DeckWorld& world, DeckParts& deck, const char* name) {
  engine::Node& node = engine::Node::Create(name);
  node.AddComponent<engine::Widget>().SetSize(100, 20);
  auto& fader = node.AddComponent<TempoFader>();
  fader.disk = deck.disk;
  world.Step(2);
  return fader;
}

TEST(TempoFaderTest, RangeResetAndNudgeSetTheVoicesTempoBesideItsPitch) {
  DeckWorld world;
  world.Build();
  TempoFader& fader = MakeFader(world, world.left, "LeftTempo");
  EXPECT_EQ(TempoFader::RangePercent(), 8);
  EXPECT_FLOAT_EQ(world.left.voice->tempo(), 1.0f);

  fader.SetValue(1.0f);  // the top of ±8 %
  world.Step();
  EXPECT_FLOAT_EQ(world.left.voice->tempo(), 1.08f);
  // Scratching and the pitch effect set the voice's pitch and group; the tempo stays beside them.
  world.left.voice->SetPitch(0.5f);
  world.Step();
  EXPECT_FLOAT_EQ(world.left.voice->tempo(), 1.08f);
  EXPECT_FLOAT_EQ(world.left.voice->pitch(), 0.5f);

  console::TempoNudge nudge;
  nudge.fader = &fader;
  nudge.bend = -0.04;
  nudge.OnPress(true);
  // The bend multiplies the fader's rate instead of being added to it: 1.08 * 0.96 = 1.0368, not
  // 1.04. Release brings back exactly the fader's rate.
  EXPECT_FLOAT_EQ(world.left.voice->tempo(), static_cast<float>(1.08 * 0.96));
  nudge.OnPress(false);
  EXPECT_FLOAT_EQ(world.left.voice->tempo(), 1.08f);

  // A wider range keeps the rate the deck plays at.
  EXPECT_EQ(TempoFader::NextRange(), 16);
  world.Step();
  EXPECT_NEAR(fader.faderRate(), 1.08, 1e-6);
  // The fader runs from 0 to 1 with normal speed at 0.5, so the rate is 1 + (2 * value - 1) *
  // range. At 16 %, 0.75 gives 1 + 0.5 * 0.16 = 1.08, which took the full 1.0 at 8 %.
  EXPECT_NEAR(fader.value(), 0.75, 1e-6);
  // False means the rate was out of reach, yet the fader still moves as far as it can, to 1.16.
  EXPECT_FALSE(fader.SetFaderRate(1.2));  // beyond ±16 %: the end of the fader
  EXPECT_NEAR(fader.faderRate(), 1.16, 1e-6);
  EXPECT_TRUE(fader.SetFaderRate(0.9));
  EXPECT_FLOAT_EQ(world.left.voice->tempo(), 0.9f);

  fader.OnDoubleClick();
  EXPECT_FLOAT_EQ(world.left.voice->tempo(), 1.0f);
  // The ranges cycle 8, 16, 50 and back to 8.
  EXPECT_EQ(TempoFader::NextRange(), 50);
  EXPECT_EQ(TempoFader::NextRange(), 8);
  engine::SettingsStore::SetInt(TempoFader::kRangeKey, 33);  // not a range: the default
  EXPECT_EQ(TempoFader::RangePercent(), 8);
}

TEST(TempoFaderTest, SyncWithoutATempoSaysSoAndChangesNothing) {
  DeckWorld world;
  world.Build();
  TempoFader& fader = MakeFader(world, world.left, "LeftTempo");
  fader.SetFaderRate(1.05);
  engine::Node& node = engine::Node::Create("LeftSyncBtn");
  // Both tempo components sit on one node; their `disk` fields tell them apart.
  auto& tempo = node.AddComponent<console::DeckTempo>();
  auto& otherTempo = node.AddComponent<console::DeckTempo>();
  tempo.disk = world.left.disk;
  otherTempo.disk = world.right.disk;
  auto& sync = node.AddComponent<console::DeckSync>();
  sync.disk = world.left.disk;
  sync.otherDisk = world.right.disk;
  sync.tempo = &tempo;
  sync.otherTempo = &otherTempo;
  sync.fader = &fader;
  std::vector<std::string> messages;
  auto subscription = sync.message.Subscribe([&](const std::string& m) { messages.push_back(m); });
  world.Step();
  sync.OnPress(true);
  // Release adds no message of its own, so a whole press yields exactly one.
  sync.OnPress(false);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "SYNC: no tempo known on either deck");
  EXPECT_NEAR(fader.faderRate(), 1.05, 1e-6);
  EXPECT_FALSE(sync.holding());
}

}  // namespace
}  // namespace console_tests

namespace console_tests {
namespace {

TEST(TempoFaderTest, BeatKeysReachTheirDeck) {
  DeckWorld world;
  world.Build();
  TempoFader& fader = MakeFader(world, world.left, "LeftTempo");
  TempoFader& other = MakeFader(world, world.right, "RightTempo");
  auto& looper = engine::Node::Create("LeftDeck").AddComponent<console::BeatLooper>();
  looper.disk = world.left.disk;
  int messages = 0;
  auto subscription = looper.message.Subscribe([&](const std::string&) { ++messages; });
  auto& keys = engine::Node::Create("Keys").AddComponent<console::BeatShortcuts>();
  // The slots are independent: the left deck has a looper and a fader here, the right deck only a
  // fader.
  keys.left = {nullptr, &looper, &fader};
  keys.right = {nullptr, nullptr, &other};
  world.Step(2);
  // Both faders start off centre, so a key that reset the wrong deck, or both, would be seen.
  fader.SetFaderRate(1.05);
  other.SetFaderRate(0.97);
  world.PressKey(engine::Key::D);
  world.Step();
  EXPECT_NEAR(fader.faderRate(), 1.0, 1e-6);
  EXPECT_NEAR(other.faderRate(), 0.97, 1e-6);
  world.PressKey(engine::Key::K);
  world.Step();
  EXPECT_NEAR(other.faderRate(), 1.0, 1e-6);
  world.PressKey(engine::Key::Alpha3);  // a 4-beat loop on the left deck, which has no tempo
  world.Step();
  // The count covers the whole test, so the two reset keys sent nothing through the looper and the
  // loop key sent one message.
  EXPECT_EQ(messages, 1);
}

}  // namespace
}  // namespace console_tests
