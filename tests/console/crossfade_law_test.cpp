// The crossfade law in one place: the result does not depend on which control heard of a change
// first, and the keys it publishes reach another process without a synced write every frame.
#include <gtest/gtest.h>

#include "deck_world.h"
#include "engine/store/settings_database.h"
#include "engine/store/settings_store.h"

namespace console_tests {
namespace {

using engine::SettingsStore;

// A deck muted when the app closed keeps the scene's value under its stored volume. Whatever
// runs the law last (the crossfader's notification, the deck itself, the volume slider), the
// muted deck stays silent and the other deck follows the crossfader.
TEST(CrossfadeLaw, MutedDeckStaysSilentWhicheverRunsLast) {
  DeckWorldOptions options;
  options.volumeSliderStart = 0.8f;
  DeckWorld world(options);
  SettingsStore::SetFloat("volumeLeft", 0);
  SettingsStore::SetFloat("volLeft", 0.7f);
  SettingsStore::SetFloat("volumeRight", 0.5f);
  world.Build();
  world.Step();
  ASSERT_TRUE(world.left.regul->click);
  ASSERT_FLOAT_EQ(SettingsStore::GetFloat("volumeLeft"), 0.8f);

  world.crossFade->SetValue(0.3f);
  world.left.control->SetCrossFadeVol(0.3f);  // the deck's law again, after every other handler
  world.right.control->SetCrossFadeVol(0.3f);
  EXPECT_FLOAT_EQ(world.left.voice->volume(), 0);
  EXPECT_FLOAT_EQ(SettingsStore::GetFloat("Left"), 0);
  EXPECT_FLOAT_EQ(world.right.voice->volume(), 0.3f * 0.5f);

  // The law takes the value it is given, not a second look at the slider.
  world.right.control->SetCrossFadeVol(0.9f);
  EXPECT_FLOAT_EQ(world.right.voice->volume(), 0.9f * 0.5f);
  EXPECT_EQ(SettingsStore::GetInt("crossFadeState"), 9);
  world.crossFade->SetValue(0.3f);

  world.left.regul->ClickIcon();  // un-mute: the slider's handler runs the law with the stored value
  EXPECT_FLOAT_EQ(world.left.voice->volume(), (1 - 0.3f) * 0.7f);
  world.left.control->SetCrossFadeVol(0.3f);
  EXPECT_FLOAT_EQ(world.left.voice->volume(), (1 - 0.3f) * 0.7f);
  world.left.volume->SetValue(0);  // dragged to 0 by hand: muted, and silent under any crossfader
  world.crossFade->SetValue(0.1f);
  EXPECT_FLOAT_EQ(world.left.voice->volume(), 0);
}

// A drag writes the published keys a few times a second at most, never once a frame, and the
// last value of the drag reaches the file: what a companion process reads.
TEST(CrossfadeLaw, PublishedKeysReachTheFileWithoutAWriteEveryFrame) {
  DeckWorld world;
  world.Build();
  world.StepSeconds(1);
  engine::SettingsDatabase companion;
  ASSERT_TRUE(companion.Open(SettingsStore::Database().Path(), engine::SettingsDatabase::OnDamage::Refuse));

  int changesSeen = 0, lastSeen = companion.GetInt("crossFadeState", -1);
  const int frames = 60;  // one second of dragging, a new position every frame
  for (int i = 1; i <= frames; ++i) {
    world.crossFade->SetValue(i % 2 ? 0.05f * (i % 20) : 0.95f - 0.05f * (i % 20));
    EXPECT_EQ(SettingsStore::GetInt("crossFadeState"), static_cast<int>(world.crossFade->value() * 10))
        << "this process reads the new state at once";
    world.Step();
    const int seen = companion.GetInt("crossFadeState", -1);
    if (seen != lastSeen) ++changesSeen;
    lastSeen = seen;
  }
  EXPECT_GE(changesSeen, 2);
  EXPECT_LE(changesSeen, 1 + static_cast<int>(1 / SettingsStore::kPublishSeconds) + 1) << "not once a frame";

  world.left.volume->SetValue(0.6f);
  world.crossFade->SetValue(0.35f);
  world.StepSeconds(SettingsStore::kPublishSeconds + 0.05);
  EXPECT_EQ(companion.GetInt("crossFadeState", -1), 3);
  EXPECT_FLOAT_EQ(companion.GetFloat("Left", -1), (1 - 0.35f) * 0.6f);
  EXPECT_FLOAT_EQ(companion.GetFloat("Right", -1), 0.35f);
  EXPECT_FLOAT_EQ(companion.GetFloat("volumeLeft", -1), 0.6f);

  // Closing the store writes what still waits.
  world.crossFade->SetValue(0.8f);
  SettingsStore::FlushPublished();
  EXPECT_EQ(companion.GetInt("crossFadeState", -1), 8);
}

}  // namespace
}  // namespace console_tests
