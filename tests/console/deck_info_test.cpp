/*
 * Checks the text a deck shows about its song: name and tempo parsed from the song's name, the
 * clock, and the preset line. The first test calls the parsing and formatting directly; the second
 * wires the component to a deck by hand and steps the world, since the labels follow on a step.
 */
#include "console/deck_info.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "deck_world.h"
#include "engine/core/node.h"
#include "engine/core/paths.h"
#include "engine/ui/label.h"
#include "engine/ui/localization.h"

namespace console_tests {
namespace {

using console::DeckInfo;

TEST(DeckInfo, TitleAndTempoFromTheSongsName) {
  struct Case {
    const char* name;
    const char* title;
    int bpm;
  };
  // A number at the end counts as a tempo at 90 or 122 but not at 7 or 2024. When it does not
  // count, the tempo is 0 and the name stays whole, even its trailing space.
  const Case cases[] = {
      {"Asphalt Poetry 90", "Asphalt Poetry", 90},
      {"After Hours 122", "After Hours", 122},
      {"Track 7", "Track 7", 0},
      {"Live 2024", "Live 2024", 0},
      {"intro", "intro", 0},
      {"Mix 128 ", "Mix 128 ", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DeckInfo::Parsed parsed = DeckInfo::ParseName(c.name);
    EXPECT_EQ(parsed.title, c.title);
    EXPECT_EQ(parsed.bpm, c.bpm);
  }
  // The exact remainder is 129.7 s, but 2:10 is shown, so that it adds up with 1:05 to the full
  // 3:15.
  EXPECT_EQ(DeckInfo::Clock(65.4, 195.1), "1:05 / -2:10");
  EXPECT_EQ(DeckInfo::Clock(0, 0), "0:00 / -0:00");
}

TEST(DeckInfo, FollowsTheDecksVoiceAndThePreset) {
  DeckWorld world;
  world.Build();
  engine::Node& node = engine::Node::Create("Info");
  auto& info = node.AddComponent<DeckInfo>();
  auto label = [&](const char* name) { return &engine::Node::Create(name, &node).AddComponent<engine::Label>(); };
  info.disk = world.left.disk;
  info.root = engine::Node::Find("UI Root");
  info.title = label("Title");
  info.time = label("Time");
  info.tempo = label("Tempo");
  info.preset = label("Preset");
  world.Step(2);
  EXPECT_EQ(info.title->text, "");
  world.PlaySong(world.left, 1, 3.5);
  world.Step();
  EXPECT_EQ(info.title->text, "song1");
  EXPECT_EQ(info.time->text, "0:03 / -0:07");
  // A name without a tempo leaves the label empty instead of showing 0.
  EXPECT_EQ(info.tempo->text, "");
  EXPECT_EQ(info.preset->text, "PRESET 1");

  // The preset line speaks the interface language.
  const std::filesystem::path tables = std::filesystem::path(engine::Paths::DataPath()) / "Localization";
  std::filesystem::create_directories(tables);
  std::ofstream(tables / "FR.json") << R"({"deck.preset": "PRÉRÉGLAGE {0}"})";
  engine::Localization::SetLanguage("FR");
  world.Step();
  EXPECT_EQ(info.preset->text, "PRÉRÉGLAGE 1");
  // The language is shared by the whole process, so it is put back for later tests.
  engine::Localization::Reset();
}

}  // namespace
}  // namespace console_tests
