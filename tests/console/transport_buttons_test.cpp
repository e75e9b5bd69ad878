/*
 * Clicks the console's buttons in a freshly built ConsoleWorld and checks that every copy of the
 * state agrees: the voice, the deck's control, the button's own flag and sprite, and the integer
 * keys in SettingsStore. PlaySong brings a deck to a known song and position without using a
 * button, so a test can start from mid-song. A parameterised suite runs the sync button over the
 * four playing and paused combinations. The last tests build their own buttons and link fake
 * components through the dopObj fields, then repeat the clicks with nothing linked.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/help_tour.h"
#include "console/mix_recorder.h"
#include "console/wav_saver.h"
#include "engine/store/settings_store.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "support/console_fixture.h"

namespace {

using engine::SettingsStore;
using testing_support::ConsoleDeck;
using testing_support::ConsoleWorld;

// The button's node must carry a Sprite, because the lookup result is dereferenced directly. The
// bare nodes in the last test have none, so that test checks flags and warnings only.
std::string SpriteOf(const console::ButtonsControl* button) {
  return button->GetComponent<engine::Sprite>()->spriteName;
}

class TransportButtonsTest : public ::testing::Test {
 protected:
  void SetUp() override { world.Build(); }

  // The voice holds the clip and the control holds the song number, so both are set here and must
  // agree. The position indexes the pack's song list unchecked.
  void PlaySong(ConsoleDeck& deck, int position, double seconds = 0) {
    deck.voice->SetClip((*world.pack->songs)[position]);
    deck.control->curSong = position;
    deck.voice->SetTime(seconds);
    world.main->PlayDisk(deck.disk, deck.voice);
  }

  ConsoleWorld world;
};

TEST_F(TransportButtonsTest, PlayOnAnEmptyDeckStartsItsFirstEntryAndPublishesTheState) {
  world.right.play->Click();
  EXPECT_EQ(world.right.ClipName(), "p1-song0");
  EXPECT_EQ(world.right.control->curSong, 0);
  EXPECT_TRUE(world.right.voice->isPlaying());
  EXPECT_TRUE(world.right.control->isPlaying);
  EXPECT_TRUE(world.right.play->isPlaying);
  // The play button's sprite runs opposite to its state: "off" while playing and "on" while
  // paused. The loop button shows "on" while looping.
  EXPECT_EQ(SpriteOf(world.right.play), "PlayBtn off");
  EXPECT_EQ(SettingsStore::GetInt("playStateR"), 1);
  EXPECT_EQ(SettingsStore::GetInt("playingStateR"), 1);
  EXPECT_EQ(SettingsStore::GetInt("playStateL"), 0) << "the left deck is untouched";

  // A position clearly away from 0 lets the later check tell a pause from a stop, which rewinds.
  world.right.voice->SetTime(0.1);
  world.right.play->Click();
  EXPECT_FALSE(world.right.voice->isPlaying());
  EXPECT_FALSE(world.right.control->isPlaying);
  EXPECT_FALSE(world.right.play->isPlaying);
  EXPECT_EQ(SpriteOf(world.right.play), "PlayBtn on");
  EXPECT_NEAR(world.right.voice->time(), 0.1, 1e-3);  // pause keeps the position
  EXPECT_EQ(SettingsStore::GetInt("playStateR"), 0);
  EXPECT_EQ(SettingsStore::GetInt("playingStateR"), 0);

  world.left.play->Click();
  EXPECT_EQ(world.left.ClipName(), "p1-song1");
  EXPECT_EQ(SettingsStore::GetInt("playStateL"), 1);
  EXPECT_EQ(SettingsStore::GetInt("playingStateL"), 1);
}

TEST_F(TransportButtonsTest, StopReturnsToTheStartAndSquaresOnlyTheDrawnPlatter) {
  PlaySong(world.left, 3, 0.2);
  // Both angles start at the same non-zero value, so the checks show which one stop resets: the
  // platter's drawn rotation goes to 0 while the control's angle stays at 33.
  world.left.disk->localRotation = 33;
  world.left.control->povorot = 33;
  world.left.stop->Click();
  EXPECT_FALSE(world.left.voice->isPlaying());
  EXPECT_DOUBLE_EQ(world.left.voice->time(), 0);
  EXPECT_FLOAT_EQ(world.left.disk->localRotation, 0);
  EXPECT_FLOAT_EQ(world.left.control->povorot, 33);
  EXPECT_FALSE(world.left.play->isPlaying);
  EXPECT_EQ(SettingsStore::GetInt("playStateL"), 0);
}

TEST_F(TransportButtonsTest, LoopAndAutomixKeepTheirOwnToggles) {
  world.right.loop->Click();
  EXPECT_TRUE(world.right.voice->loop());
  EXPECT_EQ(SpriteOf(world.right.loop), "LoopBtn on");
  EXPECT_FALSE(world.left.voice->loop());
  world.right.loop->Click();
  EXPECT_FALSE(world.right.voice->loop());
  EXPECT_EQ(SpriteOf(world.right.loop), "LoopBtn off");

  // Unlike loop, which touches one deck's voice, a single automix click switches both controls.
  world.automix->Click();
  EXPECT_TRUE(world.right.control->enableAutomix);
  EXPECT_TRUE(world.left.control->enableAutomix);
  EXPECT_EQ(SpriteOf(world.automix), "AutomixBtn on");
  world.automix->Click();
  EXPECT_FALSE(world.right.control->enableAutomix);
  EXPECT_FALSE(world.left.control->enableAutomix);
}

// The flags say which decks are still playing when sync is clicked. The name becomes the test's
// suffix, so it must be unique.
struct SyncCase {
  const char* name;
  bool rightPlays;
  bool leftPlays;
};

class TransportSyncTest : public TransportButtonsTest, public ::testing::WithParamInterface<SyncCase> {};

TEST_P(TransportSyncTest, RestartsThePlayingDecksFromTheStart) {
  const SyncCase& c = GetParam();
  // Both decks are started first, so a paused one still has a clip and a non-zero position to
  // keep. In OnlyLeft the right deck stays at 0.1 while the left goes from 0.15 to 0.
  PlaySong(world.right, 2, 0.1);
  PlaySong(world.left, 3, 0.15);
  if (!c.rightPlays) world.main->PauseDisk(world.right.disk, world.right.voice);
  if (!c.leftPlays) world.main->PauseDisk(world.left.disk, world.left.voice);
  world.synh->Click();
  EXPECT_EQ(world.right.voice->isPlaying(), c.rightPlays);
  EXPECT_EQ(world.left.voice->isPlaying(), c.leftPlays);
  EXPECT_NEAR(world.right.voice->time(), c.rightPlays ? 0 : 0.1, 1e-3);
  EXPECT_NEAR(world.left.voice->time(), c.leftPlays ? 0 : 0.15, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(, TransportSyncTest,
                         ::testing::Values(SyncCase{"Both", true, true}, SyncCase{"OnlyLeft", false, true},
                                           SyncCase{"OnlyRight", true, false}, SyncCase{"None", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransportButtonsTest, PresetButtonCyclesAndRebuildsPlaylistsAndPads) {
  world.pack->LoadRes2();
  world.preset->Click();
  EXPECT_EQ(world.preset->presetNum, 2);
  // The rebuild takes further frames. Preset 1 gives each deck three entries, so two entries on
  // both can only be the new lists.
  ASSERT_TRUE(world.StepUntil([&] { return world.right.Entries().size() == 2 && world.left.Entries().size() == 2; }));
  world.StepSeconds(0.6);  // names are written 0.5 s after the rebuild
  auto label = [](console::TrackControl* e) { return e->GetComponentInChildren<engine::Label>(true)->text; };
  // Entry 1 is song 2 on the right deck and song 3 on the left, since the decks take alternate
  // songs.
  EXPECT_EQ(label(world.right.Entries()[1]), "p2-song2");
  EXPECT_EQ(label(world.left.Entries()[1]), "p2-song3");
  for (const auto& pad : world.pads->children())
    EXPECT_EQ(pad->GetComponent<engine::AudioVoice>()->clip(),
              world.pack->padSounds[pad->GetComponent<testing_support::TestPad>()->padNum]);

  // An added file's entry goes with the rebuild; the library keeps the file.
  world.pack->namePressedBtn = "RightAddTrackBtn";
  world.pack->AddLoadedFile(world.WriteWav("kept.wav", 0.1));
  // Starting from 12 makes the next click wrap round to preset 1.
  world.preset->presetNum = 12;
  world.preset->Click();
  EXPECT_EQ(world.preset->presetNum, 1);
  // The count alone would not do: the right deck's two entries plus the added file already make
  // three before the rebuild, so the change must also have finished.
  ASSERT_TRUE(world.StepUntil([&] { return !world.pack->isChangingPreset() && world.right.Entries().size() == 3; }));
  world.StepSeconds(0.6);
  EXPECT_EQ(label(world.right.Entries()[2]), "p1-song4");
  EXPECT_EQ(label(world.left.Entries()[2]), "p1-song5");
  EXPECT_EQ(world.pack->pathLoadTrack.size(), 1u);
}

// Being a Component lets the fake sit on a node, while the MixRecorder base receives the button's
// calls, which it only counts.
class FakeRecorder : public engine::Component, public console::MixRecorder {
 public:
  int starts = 0, stops = 0;
  void StartRecording() override { ++starts; }
  void StopRecording() override { ++stops; }
};

class FakeSaver : public engine::Component, public console::WavSaver {
 public:
  engine::SoundClipPtr saved;
  int saves = 0;
  void Save(engine::SoundClipPtr clip) override {
    saved = std::move(clip);
    ++saves;
  }
};

class FakeTour : public engine::Component, public console::HelpTour {
 public:
  int starts = 0;
  void InfoStart() override { ++starts; }
};

TEST_F(TransportButtonsTest, RecordSaveAndInfoDriveTheirLinkedComponents) {
  // This one node carries both the saver and the recorded voice, so the save button needs just
  // this link to reach them.
  engine::Node& uiRoot = world.pack->node();
  auto& dialog = engine::Node::Create("SaveDialog", &uiRoot).AddComponent<engine::Sprite>();
  dialog.alpha = 0;
  auto& saving = engine::Node::Create("Saving", &uiRoot).AddComponent<engine::Label>();
  saving.alpha = 0;
  auto& recorder = engine::Node::Create("Recorder", &uiRoot).AddComponent<FakeRecorder>();
  auto& saver = uiRoot.AddComponent<FakeSaver>();
  auto& recording = uiRoot.AddComponent<engine::AudioVoice>();
  recording.SetClip(engine::SoundClip::Create("recorded", 100, 2, 44100));
  auto& tour = engine::Node::Create("Tour", &uiRoot).AddComponent<FakeTour>();

  // All four buttons share one class, the same sprites and the dialog link. They differ in node
  // name and in the objects linked afterwards.
  auto make = [&](const char* name) -> console::ButtonsControl& {
    engine::Node& node = engine::Node::Create(name, &uiRoot);
    node.AddComponent<engine::Sprite>();
    auto& b = node.AddComponent<console::ButtonsControl>();
    b.on = "on";
    b.off = "off";
    b.dopObj2 = &dialog.node();
    return b;
  };
  auto& rec = make("RecBtn");
  rec.dopObj3 = &recorder.node();
  auto& save = make("SaveBtn");
  save.dopObj1 = &uiRoot;
  auto& cansel = make("CanselBtn");
  auto& info = make("InfoBtn");
  info.dopObj1 = &tour.node();

  rec.Click();
  EXPECT_EQ(recorder.starts, 1);
  EXPECT_TRUE(rec.isPlaying);
  EXPECT_EQ(SpriteOf(&rec), "on");
  rec.Click();
  EXPECT_EQ(recorder.stops, 1);
  EXPECT_FALSE(rec.isPlaying);
  EXPECT_FLOAT_EQ(dialog.alpha, 1);  // the save dialog shows

  save.Click();
  EXPECT_EQ(saver.saves, 1);
  EXPECT_EQ(saver.saved, recording.clip());
  EXPECT_FLOAT_EQ(saving.alpha, 1);
  EXPECT_FLOAT_EQ(dialog.alpha, 0);

  // Saving has just hidden the dialog, so it is shown again; otherwise the cancel check would pass
  // without the click doing anything.
  dialog.alpha = 1;
  cansel.Click();
  EXPECT_FLOAT_EQ(dialog.alpha, 0);

  info.Click();
  EXPECT_EQ(tour.starts, 1);
}

TEST_F(TransportButtonsTest, ButtonsWhoseComponentIsMissingSayWhy) {
  for (const char* name : {"RecBtn", "SaveBtn", "InfoBtn"}) {
    SCOPED_TRACE(name);
    // Clearing on each pass keeps earlier warnings out of the count, which must be exactly one.
    world.ClearWarnings();
    engine::Node& node = engine::Node::Create(name, &world.pack->node());
    auto& button = node.AddComponent<console::ButtonsControl>();
    button.Click();
    EXPECT_FALSE(button.isPlaying);
    const auto warnings = world.Warnings();
    // This must be an ASSERT, because the next line reads the first element.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(name), std::string::npos);
  }
}

}  // namespace
