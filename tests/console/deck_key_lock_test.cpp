#include "console/deck_key_lock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "console/disk_control.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/node.h"
#include "engine/store/settings_store.h"
#include "engine/ui/label.h"
#include "support/audio_signal.h"
#include "support/audio_world.h"
#include "support/temp_folder.h"

namespace console_tests {
namespace {

using console::DeckKeyLock;
using testing_support::Channel;

constexpr int kRate = 44100;

// A deck's platter with its voice (440 Hz left, 660 Hz right, tempo +8 %), its turntable (not
// updated: the test presses it by hand) and its KEY.
struct KeyDeck {
  explicit KeyDeck(testing_support::AudioWorld& w, const char* side = "Left") {
    voice = &w.AddVoice(std::string(side) + "Disk");
    turntable = &voice->node().AddComponent<console::DiskControl>();
    turntable->SetEnabled(false);
    engine::Node& button = engine::Node::Create(std::string(side) + "KeyLockBtn");
    lock = &button.AddComponent<DeckKeyLock>();
    lock->disk = &voice->node();
    lock->storeKey = side == std::string("Left") ? DeckKeyLock::kLeftKey : DeckKeyLock::kRightKey;
    lock->mark = &engine::Node::Create(std::string(side) + "KeyLockMark").AddComponent<engine::Label>();
    voice->SetClip(testing_support::TwoToneClip(440, 660, 10));
    voice->SetTempo(1.08f);
  }
  engine::AudioVoice* voice;
  console::DiskControl* turntable;
  DeckKeyLock* lock;
};

class DeckKeyLockTest : public ::testing::Test {
 protected:
  DeckKeyLockTest() { engine::SettingsStore::Open(folder / "settings.db"); }
  ~DeckKeyLockTest() override { engine::SettingsStore::Close(); }
  testing_support::TempFolder folder;
};

// KEY switches the deck's key lock and its mark, is kept for that deck alone, and a deck made
// later starts as it was left.
TEST_F(DeckKeyLockTest, KeySwitchesTheDeckAndIsKeptPerDeck) {
  {
    testing_support::AudioWorld w;
    KeyDeck left(w, "Left"), right(w, "Right");
    w.world().Step();
    EXPECT_FALSE(left.voice->keyLock());
    EXPECT_EQ(left.lock->mark->text, "");
    left.lock->Toggle();
    w.world().Step();
    EXPECT_TRUE(left.voice->keyLock());
    EXPECT_FALSE(right.voice->keyLock());
    EXPECT_EQ(left.lock->mark->text, DeckKeyLock::kMark);
    EXPECT_EQ(engine::SettingsStore::GetInt(DeckKeyLock::kLeftKey), 1);
    EXPECT_EQ(engine::SettingsStore::GetInt(DeckKeyLock::kRightKey), 0);
  }
  testing_support::AudioWorld w;
  KeyDeck left(w, "Left"), right(w, "Right");
  w.world().Step();
  EXPECT_TRUE(left.lock->on());
  EXPECT_TRUE(left.voice->keyLock());
  EXPECT_EQ(left.lock->mark->text, DeckKeyLock::kMark);
  EXPECT_FALSE(right.voice->keyLock());
}

// While the platter is held the key lock stands aside: a scratch (here the platter pushed to 1.3
// times the speed) sounds at the pitch it has without key lock, at the same level; let go, the
// key is held again.
TEST_F(DeckKeyLockTest, ScratchingSoundsAsWithoutKeyLock) {
  struct Heard {
    double leftHz, rightHz, level;
  };
  auto scratch = [](bool keyLock) {
    testing_support::AudioWorld w;
    KeyDeck deck(w);
    w.world().Step();
    if (keyLock) deck.lock->Toggle();
    deck.voice->Play();
    w.world().Step();
    w.Render(kRate / 2);
    deck.turntable->isPressed = true;
    deck.voice->SetPitch(1.3f);
    w.world().Step();
    w.Render(2048);
    const auto out = w.Render(kRate);
    Heard heard{testing_support::ZeroCrossingHz(Channel(out, 0)), testing_support::ZeroCrossingHz(Channel(out, 1)),
                testing_support::Rms(Channel(out, 0))};
    deck.turntable->isPressed = false;
    deck.voice->SetPitch(1.0f);
    w.world().Step();
    w.Render(kRate / 2);
    const auto after = w.Render(kRate);
    EXPECT_NEAR(testing_support::ZeroCrossingHz(Channel(after, 0)), keyLock ? 440.0 : 440 * 1.08, 0.5);
    return heard;
  };
  const Heard plain = scratch(false), locked = scratch(true);
  EXPECT_NEAR(plain.leftHz, 440 * 1.08 * 1.3, 0.5);
  EXPECT_NEAR(locked.leftHz, plain.leftHz, 0.3);
  EXPECT_NEAR(locked.rightHz, plain.rightHz, 0.3);
  EXPECT_NEAR(locked.level, plain.level, 0.01);
}

}  // namespace
}  // namespace console_tests
