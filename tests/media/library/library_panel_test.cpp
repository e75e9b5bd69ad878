// The panel lists every indexed kind of file, but one no decoder here reads (M4A) is marked "not
// playable here" and never goes to a deck, so it never takes a playlist entry that would fail.
#include "media/library/library_panel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/ui/label.h"
#include "support/tagged_wav.h"
#include "support/temp_folder.h"
#include "support/world.h"

namespace {

namespace fs = std::filesystem;

TEST(LibraryPanelPlayableTest, AnM4aFileIsListedMarkedAndNeverLoaded) {
  testing_support::TempFolder folder;
  const std::string music = folder / "music";
  fs::create_directories(music);
  ASSERT_TRUE(testing_support::WriteTaggedWav(music + "/a.wav", {"Alpha"}));
  testing_support::WriteTaggedWav(music + "/b.m4a", {"Beta"});  // not an M4A inside: nothing reads it

  testing_support::World world;
  media::LibraryPanel* library = nullptr;
  std::vector<std::string> loaded;
  world.Load([&] {
    engine::Node& root = engine::Node::Create("Library");
    engine::Node& panel = engine::Node::Create("Panel", &root);
    library = &root.AddComponent<media::LibraryPanel>();
    library->panel = &panel;
    library->statusLabel = &engine::Node::Create("Status", &panel).AddComponent<engine::Label>();
    for (int r = 0; r < 2; ++r) {
      engine::Node& row = engine::Node::Create("LibraryRow", &panel);
      media::LibraryPanel::Row cells{&row, {}};
      for (auto& cell : cells.cells) cell = &engine::Node::Create("Cell", &row).AddComponent<engine::Label>();
      library->rows.push_back(cells);
    }
    library->databasePath = folder / "library.db";
    library->folders = {music};
    library->load = [&](const std::string& path, bool) { loaded.push_back(path); };
  });
  world.Step();  // Start opens the database and begins the first scan
  library->Open();
  ASSERT_TRUE(world.StepUntil([&] { return library->rows[1].node->activeSelf(); }));

  library->SortBy(0);  // by title: Alpha, then b.m4a under its name
  EXPECT_EQ(library->rows[0].cells[0]->text, "Alpha");
  EXPECT_EQ(library->rows[1].cells[0]->text, "b (not playable here)");
  world.Step();
  EXPECT_NE(library->rows[1].cells[1]->color, library->rows[0].cells[1]->color);

  library->Select(1);
  EXPECT_FALSE(library->LoadSelected(true));
  EXPECT_EQ(library->statusLabel->text, "Not playable here: b");
  library->Select(0);
  EXPECT_TRUE(library->LoadSelected(false));
  EXPECT_EQ(loaded, std::vector<std::string>{music + "/a.wav"});
}

}  // namespace
