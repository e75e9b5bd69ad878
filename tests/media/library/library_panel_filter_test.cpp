// The library panel's list as its filters shape it: the tempo range follows the deck it matches,
// leaves out tracks without a tempo, and takes the decks' own analyses; "not played" leaves out
// what a deck has played in this session.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "media/library/library_panel.h"
#include "support/temp_folder.h"
#include "support/world.h"

namespace {

namespace fs = std::filesystem;
using V = std::vector<std::string>;

class LibraryPanelFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(music);
    {
      media::LibraryDatabase db;
      ASSERT_TRUE(db.Open(database));
      engine::SqlTransaction transaction(db.Sql());
      for (const auto& [title, bpm] : std::vector<std::pair<std::string, double>>{
               {"Slow", 90}, {"Steady", 120}, {"Lifted", 126}, {"Fast", 140}, {"Untagged", 0}, {"Edge", 127.2}}) {
        media::LibraryTrack track;
        track.path = "/library/" + title + ".mp3";
        track.title = title;
        track.bpm = bpm;
        ASSERT_TRUE(db.Upsert(track));
      }
      ASSERT_TRUE(transaction.Commit());
    }
    world.Load([this] {
      auto& node = engine::Node::Create("Library");
      panel = &node.AddComponent<media::LibraryPanel>();
      panel->databasePath = database;
      panel->folders = {music};  // an empty folder of its own: the scan keeps the tracks above
      panel->panel = &engine::Node::Create("LibraryPanel", &node);
      panel->rows.resize(20);
      panel->referenceTempo = [this] { return heard; };
    });
    world.Step();
    panel->Open();
    panel->SortBy(0);  // by title
  }
  V Titles() const {
    V titles;
    for (const auto& track : panel->visible()) titles.push_back(track.title);
    return titles;
  }

  testing_support::TempFolder folder;
  std::string music = folder / "music";
  std::string database = folder / "library.db";
  testing_support::World world;
  media::LibraryPanel* panel = nullptr;
  double heard = 0;
};

TEST_F(LibraryPanelFilterTest, TempoRangeAndNotPlayed) {
  struct Case {
    double heard;
    bool tempo, notPlayed;
    const char* search;
    V titles;
  };
  panel->TrackPlayed("/library/Steady.mp3");
  for (const Case& c : std::vector<Case>{
           {120, false, false, "", {"Edge", "Fast", "Lifted", "Slow", "Steady", "Untagged"}},
           {120, true, false, "", {"Edge", "Lifted", "Steady"}},  // 112.8 ... 127.2
           {120, true, true, "", {"Edge", "Lifted"}},
           {133, true, false, "", {"Edge", "Fast", "Lifted"}},                  // 125.0 ... 141.0: a deck's fader moved
           {0, true, false, "", {"Edge", "Fast", "Lifted", "Slow", "Steady"}},  // no tempo yet: those with one
           {0, false, true, "", {"Edge", "Fast", "Lifted", "Slow", "Untagged"}},
           {120, true, false, "li", {"Lifted"}},
       }) {
    SCOPED_TRACE(std::to_string(c.heard) + (c.tempo ? " tempo" : "") + (c.notPlayed ? " not played" : "") + " '" +
                 c.search + "'");
    heard = c.heard;
    panel->SetSearch(c.search);
    panel->SetTempoFilter(c.tempo);
    panel->SetNotPlayedFilter(c.notPlayed);
    world.Step();  // a changed reference tempo is picked up in the frame
    EXPECT_EQ(Titles(), c.titles);
    EXPECT_EQ(panel->matches(), static_cast<std::int64_t>(c.titles.size()));
  }
  // The range follows the tempo heard while the filter is on, without a tap.
  panel->SetSearch("");
  heard = 90;
  world.Step();
  EXPECT_EQ(Titles(), V{"Slow"});
}

TEST_F(LibraryPanelFilterTest, ADecksAnalysisMovesATrackIntoTheRange) {
  heard = 90;
  panel->SetTempoFilter(true);
  world.Step();
  EXPECT_EQ(Titles(), V{"Slow"});
  EXPECT_TRUE(panel->StoreAnalysis("/library/Untagged.mp3", 88.0, 0.25));
  EXPECT_TRUE(panel->StoreAnalysis("/library/Fast.mp3", 93.0, 0.5)) << "the tag said 140";
  EXPECT_FALSE(panel->StoreAnalysis("/elsewhere/Fast.mp3", 93.0, 0.5));
  EXPECT_EQ(Titles(), (V{"Fast", "Slow", "Untagged"}));
  panel->SortBy(2);  // BPM
  EXPECT_EQ(Titles(), (V{"Untagged", "Slow", "Fast"}));
}

}  // namespace
