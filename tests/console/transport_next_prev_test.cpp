#include <gtest/gtest.h>

#include <string>

#include "engine/store/settings_store.h"
#include "engine/ui/widget.h"
#include "support/console_fixture.h"

namespace {

using testing_support::ConsoleDeck;
using testing_support::ConsoleOptions;
using testing_support::ConsoleWorld;

// Six songs: the right deck plays 0, 2, 4 and the left deck 1, 3, 5.
class TransportNextPrevTest : public ::testing::Test {
 protected:
  TransportNextPrevTest() = default;
  explicit TransportNextPrevTest(ConsoleOptions options) : world(options) {}
  void SetUp() override { world.Build(); }

  ConsoleDeck& Deck(char side) { return side == 'R' ? world.right : world.left; }

  void PlaySong(ConsoleDeck& deck, int position) {
    deck.voice->SetClip((*world.pack->songs)[position]);
    deck.control->curSong = position;
    world.main->PlayDisk(deck.disk, deck.voice);
  }

  // Adds a device file to the deck's playlist and waits until its length is known (or the file
  // is known not to play, when `playable` is false).
  void AddFile(ConsoleDeck& deck, const std::string& name, bool playable = true) {
    world.pack->namePressedBtn = &deck == &world.right ? "RightAddTrackBtn" : "LeftAddTrackBtn";
    const size_t count = world.pack->durationLoadTrack.size();
    world.pack->AddLoadedFile(playable ? world.WriteWav(name + ".wav", 0.2)
                                       : world.WriteFile(name + ".wav", "not audio at all"));
    ASSERT_TRUE(world.StepUntil([&] { return world.pack->durationLoadTrack.size() > count; }));
  }

  // The one entry in the highlight colour, -1 when none; fails when more than one is.
  int Highlighted(const ConsoleDeck& deck) {
    int found = -1, count = 0;
    for (auto* entry : deck.Entries()) {
      if (entry->GetComponent<engine::Widget>()->color != console::MainControl::kHighlight) continue;
      found = entry->numTrack;
      ++count;
    }
    EXPECT_LE(count, 1);
    return found;
  }

  // The deck is playing `clip` as song `curSong`, once any load has finished.
  void ExpectPlaying(ConsoleDeck& deck, int curSong, const std::string& clip) {
    ASSERT_TRUE(world.StepUntil([&] { return world.pack->isLoaded && deck.control->curSong == curSong; }))
        << "curSong " << deck.control->curSong;
    world.Step(1);
    EXPECT_EQ(deck.ClipName(), clip);
    EXPECT_TRUE(deck.voice->isPlaying());
    EXPECT_TRUE(deck.control->isPlaying);
    EXPECT_TRUE(deck.play->isPlaying);
  }

  ConsoleWorld world;
};

// A console whose presets hold no songs at all.
class TransportNoSongsTest : public TransportNextPrevTest {
 protected:
  TransportNoSongsTest() : TransportNextPrevTest(ConsoleOptions{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}) {}
};

struct StepCase {
  char deck;
  int from;
  bool next;
  int to;
};

class TransportSongCycleTest : public TransportNextPrevTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(TransportSongCycleTest, EachDeckCyclesThroughItsOwnSongs) {
  const StepCase& c = GetParam();
  ConsoleDeck& deck = Deck(c.deck);
  PlaySong(deck, c.from);
  (c.next ? deck.next : deck.prev)->Click();
  EXPECT_EQ(deck.control->curSong, c.to);
  EXPECT_EQ(world.main->currentPlay, c.to);
  EXPECT_EQ(deck.ClipName(), "p1-song" + std::to_string(c.to));
  EXPECT_TRUE(deck.voice->isPlaying());
  // Entry i of a deck stands for song leftOrRight + 2 i; the highlighted one only starts the
  // deck on its next tap.
  EXPECT_EQ(Highlighted(deck), c.to / 2);
  for (auto* entry : deck.Entries()) EXPECT_EQ(entry->state, entry->numTrack != c.to / 2);
}

INSTANTIATE_TEST_SUITE_P(, TransportSongCycleTest,
                         ::testing::Values(StepCase{'R', 4, true, 0}, StepCase{'R', 0, true, 2},
                                           StepCase{'L', 5, true, 1}, StepCase{'L', 1, true, 3},
                                           StepCase{'R', 0, false, 4}, StepCase{'R', 2, false, 0},
                                           StepCase{'L', 1, false, 5}, StepCase{'L', 3, false, 1}),
                         [](const auto& info) {
                           const StepCase& c = info.param;
                           return std::string(1, c.deck) + (c.next ? "Next" : "Prev") + std::to_string(c.from);
                         });

TEST_F(TransportNextPrevTest, RightDeckRunsThroughItsAddedFilesAfterItsSongs) {
  AddFile(world.right, "first");
  AddFile(world.right, "second");
  PlaySong(world.right, 4);

  world.right.next->Click();
  ExpectPlaying(world.right, 30, "first");
  EXPECT_EQ(Highlighted(world.right), 30);
  world.right.next->Click();
  ExpectPlaying(world.right, 31, "second");
  world.right.next->Click();
  ExpectPlaying(world.right, 0, "p1-song0");
  EXPECT_EQ(Highlighted(world.right), 0);

  // Backwards: from the first song to the last added file, then down to the first one, then
  // to the deck's last song.
  world.right.prev->Click();
  ExpectPlaying(world.right, 31, "second");
  world.right.prev->Click();
  ExpectPlaying(world.right, 30, "first");
  world.right.prev->Click();
  ExpectPlaying(world.right, 4, "p1-song4");
  EXPECT_EQ(Highlighted(world.right), 2);
}

TEST_F(TransportNextPrevTest, LeftDeckReachesOnlyItsOwnAddedFiles) {
  AddFile(world.left, "mine");
  PlaySong(world.right, 4);
  world.right.next->Click();
  EXPECT_EQ(world.right.control->curSong, 0);

  PlaySong(world.left, 1);
  world.left.prev->Click();
  ExpectPlaying(world.left, 30, "mine");
  world.left.next->Click();
  ExpectPlaying(world.left, 1, "p1-song1");
  PlaySong(world.left, 5);
  world.left.next->Click();
  ExpectPlaying(world.left, 30, "mine");
  world.left.prev->Click();
  ExpectPlaying(world.left, 5, "p1-song5");
}

TEST_F(TransportNextPrevTest, AddedFilesNoLongerListedAfterAPresetChange) {
  AddFile(world.right, "gone");
  PlaySong(world.right, 4);
  world.right.next->Click();
  ExpectPlaying(world.right, 30, "gone");
  world.right.playlist->UpdatePlaylist();
  world.Step(1);

  // Previous finds no added entry and leaves the deck alone.
  world.right.prev->Click();
  EXPECT_EQ(world.right.control->curSong, 30);
  EXPECT_EQ(world.right.ClipName(), "gone");
  // Next starts again with the deck's first song.
  world.right.next->Click();
  EXPECT_EQ(world.right.control->curSong, 0);
  EXPECT_EQ(world.right.ClipName(), "p1-song0");
}

TEST_F(TransportNextPrevTest, PreviousFromAnAddedFileWhoseEarlierEntriesAreGoneKeepsTheClip) {
  AddFile(world.right, "a");
  AddFile(world.left, "b");
  AddFile(world.right, "c");
  PlaySong(world.right, 4);
  world.right.next->Click();
  ExpectPlaying(world.right, 30, "a");
  world.right.next->Click();
  ExpectPlaying(world.right, 32, "c");
  // Number 31 is on the other deck: previous from 32 goes to 30.
  world.right.prev->Click();
  ExpectPlaying(world.right, 30, "a");
}

TEST_F(TransportNextPrevTest, AutoAdvancePassesOverAFileThatCannotPlay) {
  AddFile(world.right, "first");
  AddFile(world.right, "broken", false);
  AddFile(world.right, "third");
  PlaySong(world.right, 4);
  world.right.next->Click();
  ExpectPlaying(world.right, 30, "first");

  world.right.next->Click();
  ExpectPlaying(world.right, 32, "third");
  EXPECT_EQ(Highlighted(world.right), 32);
}

TEST_F(TransportNoSongsTest, ADeckWithNothingLeftToPlayStopsAndSaysSo) {
  AddFile(world.right, "only");
  world.right.Entries().front()->OnClick();
  ExpectPlaying(world.right, 30, "only");
  ASSERT_EQ(engine::SettingsStore::GetInt("playStateR"), 1);
  // A preset change lists no added file any more, and the preset has no songs.
  world.right.playlist->UpdatePlaylist();
  world.Step(1);

  // The track ends with nothing to advance to.
  world.right.voice->SetTime(world.right.voice->clip()->length());
  world.Step(2);
  EXPECT_FALSE(world.right.control->isPlaying);
  EXPECT_FALSE(world.right.play->isPlaying);
  EXPECT_FALSE(world.right.voice->isPlaying());
  EXPECT_EQ(engine::SettingsStore::GetInt("playStateR"), 0);
  EXPECT_EQ(engine::SettingsStore::GetInt("playingStateR"), 0);
}

}  // namespace
