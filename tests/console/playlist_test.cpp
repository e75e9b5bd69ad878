/*
 * Builds a two-deck console and checks its playlist panels from layout to playback. Files enter
 * through the pack, which lists them on the deck whose add button was named last, and their
 * lengths arrive some frames later in `durationLoadTrack`. Entry labels are filled in by a timed
 * step, so tests advance the world before reading song names. Taps are made by calling an entry's
 * `OnClick`, and the result is read from the deck's voice, its `curSong` and the entry's colour
 * and `state`.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/drag_scroll_view.h"
#include "engine/ui/grid.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/tween_position.h"
#include "engine/ui/widget.h"
#include "support/console_fixture.h"

namespace {

using testing_support::ConsoleDeck;
using testing_support::ConsoleWorld;

std::string LabelOf(const console::TrackControl* entry) {
  return entry->GetComponentInChildren<engine::Label>(true)->text;
}

std::vector<std::string> Labels(const ConsoleDeck& deck) {
  std::vector<std::string> out;
  for (auto* entry : deck.Entries()) out.push_back(LabelOf(entry));
  return out;
}

class PlaylistTest : public ::testing::Test {
 protected:
  void SetUp() override { world.Build(); }
  // The button name has to be set before the file is handed over, because it decides which deck
  // gets the entry. The entry is there on return, but a test that needs the file's length must
  // wait for `durationLoadTrack` to grow.
  void Add(const char* button, const std::string& file) {
    world.pack->namePressedBtn = button;
    world.pack->AddLoadedFile(world.WriteWav(file, 0.2));
  }
  ConsoleWorld world;
};

TEST_F(PlaylistTest, PanelsAreLaidOutInWholePixelsFromTheBackground) {
  struct Expected {
    ConsoleDeck* deck;
    float outside, inside;
  };
  // The left panel mirrors the right one by sign alone. Each starts at its outside position, and
  // its tween ends at the inside one, 431 units nearer the middle.
  for (const Expected& e : {Expected{&world.right, 858, 427}, Expected{&world.left, -858, -427}}) {
    SCOPED_TRACE(e.deck->playlistPanel->name);
    const auto* panel = e.deck->playlistPanel->GetComponent<engine::Widget>();
    EXPECT_FLOAT_EQ(panel->width, 426);
    EXPECT_FLOAT_EQ(panel->height, 540);
    EXPECT_EQ(e.deck->playlistPanel->localPosition, (engine::Vec2{e.outside, 0}));
    const auto* tween = e.deck->playlistPanel->GetComponent<engine::TweenPosition>();
    EXPECT_EQ(tween->from, (engine::Vec2{e.outside, 0}));
    EXPECT_EQ(tween->to, (engine::Vec2{e.inside, 0}));
    EXPECT_FLOAT_EQ(e.deck->grid->GetComponent<engine::Grid>()->cellHeight, 67);
    // The exact product is 236.25; the fraction is dropped to keep whole pixels.
    EXPECT_EQ(e.deck->grid->localPosition, (engine::Vec2{0, 236}));  // 540 * 7 / 16
    const auto entries = e.deck->Entries();
    ASSERT_EQ(entries.size(), 3u);
    for (size_t i = 0; i < entries.size(); ++i) {
      const auto* widget = entries[i]->GetComponent<engine::Widget>();
      EXPECT_FLOAT_EQ(widget->width, 426);
      EXPECT_FLOAT_EQ(widget->height, 67);
      // Rows run downwards from the grid's origin: 0, -67, -134.
      EXPECT_EQ(entries[i]->node().localPosition, (engine::Vec2{0, -67.0f * i}));
    }
  }
}

TEST_F(PlaylistTest, EachPlaylistListsItsDecksSongsNamedHalfASecondLater) {
  // The three entries exist at once with blank labels; only the names come later.
  EXPECT_EQ(Labels(world.right), (std::vector<std::string>{"", "", ""}));
  world.StepSeconds(0.5);
  EXPECT_EQ(Labels(world.right), (std::vector<std::string>{"p1-song0", "p1-song2", "p1-song4"}));
  EXPECT_EQ(Labels(world.left), (std::vector<std::string>{"p1-song1", "p1-song3", "p1-song5"}));
  const auto entries = world.left.Entries();
  for (int i = 0; i < 3; ++i) {
    // `numTrack` counts within the deck, not within the preset. The song is `leftOrRight` + 2 *
    // `numTrack`, so the left deck's entry 2 stands for song 1 + 4 = 5.
    EXPECT_EQ(entries[i]->numTrack, i);
    EXPECT_EQ(entries[i]->leftOrRight, 1);
    EXPECT_EQ(entries[i]->disk, world.left.disk);
    EXPECT_EQ(entries[i]->GetComponentInChildren<engine::Label>(true)->depth, 7);
    // Dragging an entry scrolls its list.
    EXPECT_EQ(entries[i]->GetComponent<engine::DragScrollView>()->scrollView,
              world.left.playlistPanel->Child(0)->GetComponent<engine::ScrollView>());
  }
}

TEST_F(PlaylistTest, AddedFilesAreListedLastOnTheirDeckWithTheirFileNames) {
  world.StepSeconds(0.5);
  Add("LeftAddTrackBtn", "Set 1/first.wav");
  Add("RightAddTrackBtn", "second.mp3");
  ASSERT_EQ(world.left.Entries().size(), 4u);
  ASSERT_EQ(world.right.Entries().size(), 4u);
  // Added files are numbered from 30 in one sequence shared by both decks, so the left deck's file
  // takes 30 and the right deck's first file is already 31.
  EXPECT_EQ(world.left.Entries().back()->numTrack, 30);
  // The label drops the folder "Set 1/" but keeps the extension.
  EXPECT_EQ(LabelOf(world.left.Entries().back()), "first.wav");
  EXPECT_EQ(world.right.Entries().back()->numTrack, 31);
  EXPECT_EQ(LabelOf(world.right.Entries().back()), "second.mp3");
  EXPECT_EQ(world.right.Entries().back()->node().localPosition, (engine::Vec2{0, -67.0f * 3}));
  // Writing the names again keeps them.
  world.left.playlist->UpdateNames2();
  EXPECT_EQ(LabelOf(world.left.Entries().back()), "first.wav");
}

TEST_F(PlaylistTest, TappingASongEntryLoadsHighlightsAndPlaysIt) {
  auto entries = world.left.Entries();
  // A song of the preset loads within the tap itself, so the checks below need no frame in
  // between.
  entries[2]->OnClick();
  EXPECT_EQ(world.left.ClipName(), "p1-song5");
  EXPECT_EQ(world.left.control->curSong, 5);
  EXPECT_TRUE(world.left.voice->isPlaying());
  EXPECT_TRUE(world.left.play->isPlaying);
  // After a tap the entry reloads on its next tap; it alone is highlighted.
  for (auto* e : entries) {
    EXPECT_TRUE(e->state);
    EXPECT_EQ(e->GetComponent<engine::Widget>()->color,
              e == entries[2] ? console::MainControl::kHighlight : console::MainControl::kNormal);
  }

  // The highlighted entry after next only starts the deck with what it holds.
  world.left.next->Click();
  world.main->PauseDisk(world.left.disk, world.left.voice);
  // A position other than zero tells the two outcomes apart: it survives if the tap merely starts
  // the deck, while loading the clip again would lose it.
  world.left.voice->SetTime(0.1);
  entries[0]->OnClick();
  EXPECT_EQ(world.left.control->curSong, 1);
  EXPECT_TRUE(world.left.voice->isPlaying());
  EXPECT_NEAR(world.left.voice->time(), 0.1, 1e-3);
  EXPECT_TRUE(entries[0]->state);
}

TEST_F(PlaylistTest, AnAddedFileEntryStartsTheDeckOnlyOnceItsLoadHasFinished) {
  Add("RightAddTrackBtn", "late.wav");
  // The file must be measured before the tap, so that what the taps wait for below is the load
  // they started and not the measuring.
  ASSERT_TRUE(world.StepUntil([&] { return world.pack->durationLoadTrack.size() == 1; }));
  // The deck holds a playable song, so a start before the load is done would show up as p1-song0
  // playing.
  world.right.voice->SetClip((*world.pack->songs)[0]);
  auto* entry = world.right.Entries().back();

  entry->OnClick();
  EXPECT_FALSE(world.pack->isLoaded);
  EXPECT_FALSE(world.right.voice->isPlaying());
  EXPECT_EQ(world.right.ClipName(), "p1-song0");
  entry->OnClick();  // a tap meanwhile only waits
  EXPECT_FALSE(world.right.voice->isPlaying());
  // `state` stays false while the load is pending and turns true once the deck has started with
  // the new clip.
  EXPECT_FALSE(entry->state);

  ASSERT_TRUE(world.StepUntil([&] { return world.right.voice->isPlaying(); }));
  EXPECT_TRUE(world.pack->isLoaded);
  // The clip is named without the extension, unlike the entry's label.
  EXPECT_EQ(world.right.ClipName(), "late");
  EXPECT_EQ(world.right.control->curSong, 30);
  EXPECT_TRUE(entry->state);
  EXPECT_EQ(entry->GetComponent<engine::Widget>()->color, console::MainControl::kHighlight);
}

// A file that does not decode (random bytes, text renamed .wav, an empty file) or cannot be read
// says so on screen, keeps its entry marked, and its taps never start the deck on another song.
TEST_F(PlaylistTest, AnUnplayableFileSaysSoAndItsEntryNeverStartsTheDeck) {
  struct Broken {
    std::string name, bytes;
  };
  const Broken files[] = {{"noise.mp3", std::string("\x13\x9a\xff\xfb\x01\x77", 6) + std::string(3000, '\x5a')},
                          {"notes.wav", "these are my notes"},
                          {"empty.wav", ""}};
  std::vector<std::string> messages;
  world.pack->fileFailed.SubscribeForever([&](const std::string& text) { messages.push_back(text); });
  world.pack->namePressedBtn = "LeftAddTrackBtn";
  for (const Broken& f : files) world.pack->AddLoadedFile(world.WriteFile(f.name, f.bytes));
  // The suffix is added to the path after the file is written, so this path names a file that does
  // not exist and tests the unreadable case.
  world.pack->AddLoadedFile(world.WriteFile("gone.wav", "") + "-not-there");
  // A file that fails still gets its place in `durationLoadTrack`, so four lengths mean that all
  // four files are settled.
  ASSERT_TRUE(world.StepUntil([&] { return world.pack->durationLoadTrack.size() == 4; }));
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_NE(messages[0].find("noise.mp3 cannot be played"), std::string::npos) << messages[0];
  world.Step();

  // With a good song in the deck, a tap that wrongly started it would be noticed.
  world.left.voice->SetClip((*world.pack->songs)[1]);
  const auto entries = world.left.Entries();
  ASSERT_EQ(entries.size(), 3u + 4u);
  // Entries 0 to 2 are the preset's songs; the four broken files follow them.
  for (size_t k = 3; k < entries.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_NE(LabelOf(entries[k]).find("(cannot play)"), std::string::npos) << LabelOf(entries[k]);
    entries[k]->OnClick();
    // The second tap comes before any frame has run, and it must report the failure too rather
    // than wait in silence.
    entries[k]->OnClick();
    world.StepSeconds(0.5);
    EXPECT_FALSE(world.left.voice->isPlaying());
    EXPECT_EQ(world.left.ClipName(), "p1-song1");
    EXPECT_EQ(entries[k]->GetComponent<engine::Widget>()->color, console::MainControl::kNormal);
  }
  // Four messages came from adding the files and eight from tapping each entry twice, 12 in all.
  EXPECT_EQ(messages.size(), 4u + 2 * 4u) << "each tap says so again";
}

TEST_F(PlaylistTest, APresetChangeListsOnlyTheNewSongs) {
  // The added file gives the right list a fourth entry, which the rebuilt list must not carry
  // over.
  Add("RightAddTrackBtn", "dropped.wav");
  world.pack->ChangePreset(2, [&] {
    // The lists are rebuilt before the names are requested, so that the names go to the new
    // entries.
    world.right.playlist->UpdatePlaylist();
    world.left.playlist->UpdatePlaylist();
    world.right.playlist->UpdateNames();
    world.left.playlist->UpdateNames();
  });
  ASSERT_TRUE(world.StepUntil([&] { return !world.pack->isChangingPreset(); }));
  // The names again take half a second to appear, counted here from the end of the change.
  world.StepSeconds(0.6);
  EXPECT_EQ(Labels(world.right), (std::vector<std::string>{"p2-song0", "p2-song2"}));
  EXPECT_EQ(Labels(world.left), (std::vector<std::string>{"p2-song1", "p2-song3"}));
  EXPECT_EQ(world.right.Entries()[1]->node().localPosition, (engine::Vec2{0, -67}));
}

}  // namespace
