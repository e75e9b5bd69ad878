/*
 * Checks how the crossfader, the two volume sliders and the effect setters reach each deck's
 * voice, mixer parameters and stored settings. The left voice plays at its fader times (1 - x) and
 * the right one at its fader times x, where x is the crossfader position. Sliders, icons and
 * crossfader share their state through the settings store, so several tests seed keys before
 * Build, which reads them, and others inspect or delete keys afterwards. The volume slider tests
 * add muting by icon, restoring and starting up muted.
 */
#include <gtest/gtest.h>

#include "console/ui_knob.h"
#include "deck_world.h"
#include "engine/core/node.h"
#include "engine/store/settings_store.h"

namespace console_tests {
namespace {

using engine::SettingsStore;

// One crossfader position with both stored fader volumes, and the voice volumes and stored state
// they must give. The state follows ten times the position as a whole number: 0.5 gives 5, and
// 0.25 gives 2, not 3.
struct LawCase {
  float crossFader, volumeLeft, volumeRight;
  float expectedLeft, expectedRight;
  int expectedState;
};

TEST(MixerCrossfade, LinearLawPerDeck) {
  const LawCase cases[] = {
      {0.25f, 1, 1, 0.75f, 0.25f, 2},
      {1, 1, 1, 0, 1, 10},
      {0, 1, 1, 1, 0, 0},
      {0.5f, 0.6f, 1, 0.3f, 0.5f, 5},
  };
  DeckWorld world;
  world.Build();
  for (const LawCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.crossFader);
    // The volumes go straight into the store and the sliders stay where they are, so the law has
    // to read the stored keys when the crossfader moves.
    SettingsStore::SetFloat("volumeLeft", c.volumeLeft);
    SettingsStore::SetFloat("volumeRight", c.volumeRight);
    // Parks the crossfader silently on another value, so the next call is a real change whatever
    // the previous case left. For a target of 0 the parking place is 0.5, otherwise 0.
    world.crossFade->SetValueSilently(c.crossFader == 0 ? 0.5f : 0);
    world.crossFade->SetValue(c.crossFader);  // the change notification drives both decks
    EXPECT_FLOAT_EQ(world.left.voice->volume(), c.expectedLeft);
    EXPECT_FLOAT_EQ(world.right.voice->volume(), c.expectedRight);
    EXPECT_FLOAT_EQ(SettingsStore::GetFloat("Left"), c.expectedLeft);
    EXPECT_FLOAT_EQ(SettingsStore::GetFloat("Right"), c.expectedRight);
    EXPECT_EQ(SettingsStore::GetInt("crossFadeState"), c.expectedState);
    EXPECT_FLOAT_EQ(world.left.control->CrossFadeVol(), c.crossFader);
  }
}

// The voices start at full volume and the store may hold the state of an earlier run: the law
// and the real crossfader and play states hold from the first frame, before anything moves.
TEST(MixerCrossfade, LawAndStatesHoldFromTheStart) {
  DeckWorld world;
  // These keys are written before Build to stand for an earlier run. All but the left volume
  // contradict the real starting state and must be overwritten.
  SettingsStore::SetFloat("volumeLeft", 0.25f);
  SettingsStore::SetInt("crossFadeState", 0);
  SettingsStore::SetFloat("Right", 1);
  SettingsStore::SetInt("playingStateR", 1);
  SettingsStore::SetInt("playStateL", 1);
  world.Build();
  world.Step();
  // The crossfader starts in the middle, so the left voice gets 0.5 * 0.25 = 0.125. The right
  // volume was not seeded and counts as full, which leaves 0.5.
  EXPECT_FLOAT_EQ(world.left.voice->volume(), 0.5f * 0.25f);
  EXPECT_FLOAT_EQ(world.right.voice->volume(), 0.5f);
  EXPECT_FLOAT_EQ(SettingsStore::GetFloat("Left"), 0.5f * 0.25f);
  EXPECT_FLOAT_EQ(SettingsStore::GetFloat("Right"), 0.5f);
  EXPECT_EQ(SettingsStore::GetInt("crossFadeState"), 5);
  // Two of these keys were seeded with 1. With no deck playing, all four must read 0.
  for (const char* key : {"playingStateR", "playStateR", "playingStateL", "playStateL"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(SettingsStore::GetInt(key), 0);
  }
}

// The law through the real sliders: every crossfader position against faders that differ per
// side, moved in both orders (fader then crossfader, crossfader then fader).
TEST(MixerCrossfade, LawHoldsForEveryPositionAndBothFaders) {
  struct Faders {
    float left, right;
  };
  const float positions[] = {0, 0.25f, 0.5f, 0.75f, 1};
  const Faders faders[] = {{1, 1}, {0.6f, 0.3f}, {0.2f, 0.9f}};
  DeckWorld world;
  world.Build();
  for (const Faders& f : faders) {
    for (float x : positions) {
      SCOPED_TRACE(testing::Message() << "x " << x << ", faders " << f.left << " / " << f.right);
      // With faders 0.6 and 0.3 at x = 0.25, the left voice must reach 0.6 * 0.75 = 0.45 and the
      // right 0.3 * 0.25 = 0.075.
      const float expectedLeft = f.left * (1 - x), expectedRight = f.right * x;
      world.left.volume->SetValue(f.left);
      world.right.volume->SetValue(f.right);
      world.crossFade->SetValue(x);
      EXPECT_NEAR(world.left.voice->volume(), expectedLeft, 1e-6);
      EXPECT_NEAR(world.right.voice->volume(), expectedRight, 1e-6);
      // Back to a neutral fader, then the fader moves last.
      world.left.volume->SetValue(1);
      world.right.volume->SetValue(1);
      world.left.volume->SetValue(f.left);
      world.right.volume->SetValue(f.right);
      EXPECT_NEAR(world.left.voice->volume(), expectedLeft, 1e-6);
      EXPECT_NEAR(world.right.voice->volume(), expectedRight, 1e-6);
    }
  }
}

TEST(MixerCrossfade, MissingVolumeKeyIsSilent) {
  DeckWorld world;
  world.Build();
  // Deleted only after Build, because a first start stores 1 under this key. At x = 1 the right
  // deck would otherwise be at full volume, so the silence can come only from the missing key.
  SettingsStore::DeleteKey("volumeRight");
  world.crossFade->SetValue(1);
  EXPECT_FLOAT_EQ(world.right.voice->volume(), 0);
}

// The setter is a member pointer, so one loop can call a different effect method for each row.
struct EffectCase {
  void (console::DiskControl::*setter)(float);
  const char* parameter;
  float knob, expected;
};

TEST(MixerEffects, SettersWriteTheDecksParametersClamped) {
  using D = console::DiskControl;
  // Pitch and Low double the knob value (0.25 gives 0.5, 0.75 gives 1.5), while Flange and Echo
  // pass it through. The out-of-range rows end at a limit: Distor 1.4 at 1, Mid -0.5 at 0, and
  // High 2 at 2 rather than 4.
  const EffectCase cases[] = {
      {&D::PitchEffect, "Pitch", 0.25f, 0.5f},   {&D::PitchEffect, "Pitch", 0.5f, 1},
      {&D::FlangerEffect, "Flange", 0.3f, 0.3f}, {&D::EchoEffect, "Echo", 0.7f, 0.7f},
      {&D::DistorEffect, "Distor", 1.4f, 1},     {&D::LowEffect, "Low", 0.75f, 1.5f},
      {&D::MidEffect, "Mid", -0.5f, 0},          {&D::HighEffect, "High", 2, 2},
  };
  DeckWorld world;
  world.Build();
  for (const EffectCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.parameter << " " << c.knob);
    float left = -1, rightBefore = -1, right = -1;
    // Read before the setter runs, since the right deck's value must be compared with itself and
    // not with a fixed default.
    ASSERT_TRUE(world.right.control->mixer.GetFloat(c.parameter, rightBefore));
    (world.left.control->*c.setter)(c.knob);
    ASSERT_TRUE(world.left.control->mixer.GetFloat(c.parameter, left));
    ASSERT_TRUE(world.right.control->mixer.GetFloat(c.parameter, right));
    EXPECT_FLOAT_EQ(left, c.expected);
    EXPECT_FLOAT_EQ(right, rightBefore) << "the other deck's group is untouched";
  }
}

TEST(MixerEffects, PitchKnobUntilTheNextScratch) {
  DeckWorld world;
  world.Build();
  engine::Node& knobNode = engine::Node::Create("PitchKnob");
  auto& knob = knobNode.AddComponent<console::UIKnob>();
  console::DiskControl* deck = world.right.control;
  knob.OnValueChange.SubscribeForever([deck, &knob] { deck->PitchEffect(knob.value()); });
  // Doubled by the setter: 0.25 becomes pitch 0.5.
  knob.SetValue(0.25f);
  EXPECT_FLOAT_EQ(DeckWorld::Pitch(world.right), 0.5f);

  // The scratch needs a song on the deck. Nothing moves the knob back afterwards, so the return to
  // 1 comes from the platter alone.
  world.PlaySong(world.right, 0, 5);
  world.Tap(*world.right.disk);  // press and release of the platter
  EXPECT_FLOAT_EQ(DeckWorld::Pitch(world.right), 1.0f);
}

// Build is a separate call, not SetUp, so a test can seed the store first. It centres the
// crossfader, so each voice plays at half its slider: 0.8 is heard as 0.4.
class VolumeSliderTest : public testing::Test {
 protected:
  void Build() {
    world.Build();
    world.crossFade->SetValue(0.5f);
  }
  DeckWorld world;
};

TEST_F(VolumeSliderTest, FirstStartStoresFullVolume) {
  Build();
  EXPECT_FLOAT_EQ(world.right.volume->value(), 1);
  EXPECT_FLOAT_EQ(SettingsStore::GetFloat("volumeRight"), 1);
  EXPECT_FLOAT_EQ(SettingsStore::GetFloat("volumeLeft"), 1);
  // The click flag is true while the deck is muted.
  EXPECT_FALSE(world.right.regul->click);
}

TEST_F(VolumeSliderTest, StoredVolumeIsRestored) {
  SettingsStore::SetFloat("volumeLeft", 0.4f);
  Build();
  EXPECT_FLOAT_EQ(world.left.volume->value(), 0.4f);
  EXPECT_EQ(world.left.icon->spriteName, "OnS");
}

TEST_F(VolumeSliderTest, SliderSetsVolumeThroughTheCrossfader) {
  Build();
  world.left.volume->SetValue(0.8f);
  EXPECT_FLOAT_EQ(SettingsStore::GetFloat("volumeLeft"), 0.8f);
  EXPECT_FLOAT_EQ(world.left.voice->volume(), 0.4f);
}

TEST_F(VolumeSliderTest, IconMutesAndRestores) {
  Build();
  world.right.volume->SetValue(0.6f);
  world.Tap(world.right.icon->node());
  EXPECT_TRUE(world.right.regul->click);
  // Muting saves the old level under volRight, apart from volumeRight, which follows the slider
  // down to 0. The second tap can restore 0.6 only from that separate key.
  EXPECT_FLOAT_EQ(SettingsStore::GetFloat("volRight"), 0.6f);
  EXPECT_FLOAT_EQ(world.right.volume->value(), 0);
  EXPECT_FLOAT_EQ(SettingsStore::GetFloat("volumeRight"), 0);
  EXPECT_FLOAT_EQ(world.right.voice->volume(), 0);
  EXPECT_EQ(world.right.icon->spriteName, "OffS");

  world.StepSeconds(0.5);  // not a double click
  world.Tap(world.right.icon->node());
  EXPECT_FALSE(world.right.regul->click);
  EXPECT_FLOAT_EQ(world.right.volume->value(), 0.6f);
  EXPECT_FLOAT_EQ(SettingsStore::GetFloat("volumeRight"), 0.6f);
  EXPECT_FLOAT_EQ(world.right.voice->volume(), 0.3f);
  EXPECT_EQ(world.right.icon->spriteName, "OnS");
}

TEST_F(VolumeSliderTest, SliderAtZeroCountsAsMuted) {
  Build();
  world.left.volume->SetValue(0);
  EXPECT_TRUE(world.left.regul->click);
  EXPECT_EQ(world.left.icon->spriteName, "OffS");
  // The icon restores what its own last mute stored: nothing yet.
  world.left.regul->ClickIcon();
  // With no saved level the slider stays at 0, yet the click still flips the flag and the icon to
  // their unmuted state.
  EXPECT_FLOAT_EQ(world.left.volume->value(), 0);
  EXPECT_FALSE(world.left.regul->click);
  EXPECT_EQ(world.left.icon->spriteName, "OnS");
}

TEST(VolumeSliderStart, DeckMutedWhenTheAppClosed) {
  DeckWorldOptions options;
  // The position the slider has before the stored volume is applied. It differs from both seeded
  // values, so each later check shows which source a number came from.
  options.volumeSliderStart = 0.8f;
  DeckWorld world(options);
  SettingsStore::SetFloat("volumeLeft", 0);
  SettingsStore::SetFloat("volLeft", 0.7f);
  world.Build();
  world.Step();
  EXPECT_FLOAT_EQ(world.left.volume->value(), 0);
  EXPECT_EQ(world.left.icon->spriteName, "OffS");
  EXPECT_TRUE(world.left.regul->click);
  // The store now holds the slider's starting position although the slider itself shows 0, so this
  // key alone no longer tells that the deck is muted.
  EXPECT_FLOAT_EQ(SettingsStore::GetFloat("volumeLeft"), 0.8f);
  EXPECT_FLOAT_EQ(world.right.volume->value(), 1);

  // Still silent when the crossfader moves, until the icon brings the volume back.
  world.crossFade->SetValue(0.2f);
  // The stored 0.8 would give 0.8 * 0.8 = 0.64 at this position; the mute has to win over it.
  EXPECT_FLOAT_EQ(world.left.voice->volume(), 0);
  EXPECT_FLOAT_EQ(SettingsStore::GetFloat("Left"), 0);
  world.left.regul->ClickIcon();
  EXPECT_FLOAT_EQ(world.left.volume->value(), 0.7f);
  // The icon brings back the 0.7 saved under volLeft, heard as 0.8 * 0.7 = 0.56 with the
  // crossfader at 0.2.
  EXPECT_FLOAT_EQ(world.left.voice->volume(), (1 - 0.2f) * 0.7f);
}

}  // namespace
}  // namespace console_tests
