// The console scene as the console's components find it: node names, the deck panels' child
// positions, the links, the knobs' wiring to their own deck's mixer group, the panel toggles.
#include "app/scenes/console_scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console/buttons_control.h"
#include "console/disk_control.h"
#include "console/main_control.h"
#include "console/ui_knob.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_voice.h"
#include "engine/audio/mixer_params.h"
#include "engine/core/node.h"
#include "engine/store/settings_store.h"
#include "engine/ui/button.h"
#include "engine/ui/grid.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite.h"
#include "support/ui_world.h"

namespace {

using engine::Node;

// Builds the whole console scene for each test and checks the wiring its components rely on,
// rather than how it looks. The constructor loads the scene, then the tests look nodes up by name
// through Get and read mixer values through Param. One test walks the node tree and the links
// between components, one turns knobs and reads both decks' mixer groups, and one taps the
// playlist toggles and follows the panels' positions. Settings are wiped and the audio system
// added before the scene loads, so each test starts from the scene's own values.
class ConsoleSceneTest : public ::testing::Test {
 protected:
  ConsoleSceneTest() {
    engine::SettingsStore::DeleteAll();
    engine::AudioSystemOptions audio;
    audio.mode = engine::AudioDeviceMode::Manual;
    world.engine().AddSystem(std::make_unique<engine::AudioSystem>(audio));
    world.Load(app::BuildConsoleScene, "Console");
    world.Step(2);
  }

  // A missing node throws with its name, so the test fails there instead of dereferencing null.
  static Node& Get(const std::string& name) {
    Node* node = Node::Find(name);
    if (!node) throw std::runtime_error("no node " + name);
    return *node;
  }
  static float Param(const std::string& group, const std::string& name) {
    // The expectation is not fatal: for an unknown group or parameter the test records a failure
    // and goes on.
    float value = -1;
    EXPECT_TRUE(engine::MixerParams::GetFloat(group, name, value)) << group << " " << name;
    return value;
  }

  // Declared before the world, so the folder exists while the world is built and is destroyed
  // after it.
  testing_support::TempArtwork data;  // an empty data folder: no sound packs, no artwork
  testing_support::UiWorld world;
};

TEST_F(ConsoleSceneTest, DeckPanelsHoldTheirPartsWhereTheTransportLooksForThem) {
  for (const std::string side : {"Left", "Right"}) {
    SCOPED_TRACE(side);
    Node& disk = Get(side + "Disk");
    Node& panel = *disk.parent();
    // Parts are addressed by index here, so adding or reordering children of the deck panel or the
    // transport breaks this test.
    Node& transport = *panel.Child(2);
    const char* buttons[] = {"PlayBtn", "StopBtn", "PrevBtn", "NextBtn", "LoopBtn"};
    for (int i = 0; i < 5; ++i) {
      ASSERT_EQ(transport.Child(i)->name, buttons[i]);
      EXPECT_EQ(transport.Child(i)->GetComponent<console::ButtonsControl>()->disk, &disk);
    }
    // The lookup starting at the disk must arrive at the same component as the walk by index.
    EXPECT_EQ(console::MainControl::PlayButton(&disk), transport.Child(0)->GetComponent<console::ButtonsControl>());
    Node* playlist = console::MainControl::PlaylistPanel(&disk);
    ASSERT_NE(playlist, nullptr);
    EXPECT_EQ(playlist->name, side + "Playlist");
    Node* grid = console::MainControl::GridOf(playlist);
    ASSERT_NE(grid, nullptr);
    EXPECT_NE(grid->GetComponent<engine::Grid>(), nullptr);

    auto* deck = disk.GetComponent<console::DiskControl>();
    ASSERT_NE(deck, nullptr);
    const bool left = side == "Left";
    // The side is held in two encodings: 1 and -1 here, 1 and 0 in isLeft.
    EXPECT_EQ(deck->leftOrRight, left ? 1 : -1);
    EXPECT_EQ(deck->isLeft, left ? 1 : 0);
    EXPECT_EQ(deck->mixer.name(), side);
    EXPECT_EQ(disk.GetComponent<engine::AudioVoice>()->outputGroup().name(), side);
    EXPECT_EQ(deck->anotherDisk, &Get(left ? "RightDisk" : "LeftDisk"));
    EXPECT_EQ(deck->crossFade, &Get("CrossFade"));
    EXPECT_EQ(deck->loopBtn, transport.Child(4));
    EXPECT_NE(deck->needle, nullptr);
    EXPECT_NE(Get("OnVolum" + side).GetComponent<engine::Button>(), nullptr);
  }
  auto* background = Get("MainBackground").GetComponent<engine::Sprite>();
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->width, 1280);
  EXPECT_EQ(background->height, 720);
  EXPECT_FLOAT_EQ(Get("CrossFade").GetComponent<engine::Slider>()->value(), 0.5f);
  EXPECT_NE(Get("UI Root").GetComponent<engine::AudioVoice>(), nullptr);
}

TEST_F(ConsoleSceneTest, KnobsStartAtTheSceneValuesAndDriveOnlyTheirOwnDeck) {
  struct Row {
    const char* knob;
    const char* parameter;
    float atStart;
    // With 2 per unit, a knob at 0.25 gives 0.5; with 1 per unit it gives 0.25.
    float perUnit;  // parameter value per knob value
  };
  const Row rows[] = {{"PitchKnob", "Pitch", 1, 2},  {"HighKnob", "High", 1, 2},      {"MidKnob", "Mid", 1, 2},
                      {"LowKnob", "Low", 1, 2},      {"FlangerKnob", "Flange", 0, 1}, {"EchoKnob", "Echo", 0, 1},
                      {"DistorKnob", "Distor", 0, 1}};
  for (const std::string side : {"Left", "Right"}) {
    const std::string other = side == "Left" ? "Right" : "Left";
    for (const Row& row : rows) {
      SCOPED_TRACE(side + row.knob);
      EXPECT_FLOAT_EQ(Param(side, row.parameter), row.atStart);
      auto* knob = Get(side + row.knob).GetComponent<console::UIKnob>();
      ASSERT_NE(knob, nullptr);
      knob->SetValue(0.25f);
      EXPECT_FLOAT_EQ(Param(side, row.parameter), 0.25f * row.perUnit);
      EXPECT_FLOAT_EQ(Param(other, row.parameter), row.atStart);
      // Without this the pass for the right deck would find the left deck's Pitch at 0.5 instead
      // of 1.
      knob->SetValue(knob->default_value);
    }
  }
}

TEST_F(ConsoleSceneTest, PlaylistButtonsSlideTheirPanelInAndOut) {
  // A third of the 1280-wide screen: open at the screen edge, closed 5 pixels beyond it.
  for (const std::string side : {"Left", "Right"}) {
    SCOPED_TRACE(side);
    const float outward = side == "Left" ? -1 : 1;
    Node& panel = Get(side + "Playlist");
    Node& toggle = Get(side + "PlaylistBtn");
    // The numbers fit a panel 426 wide placed by its centre: 640 + 213 + 5 = 858 closed, 640 - 213
    // = 427 open.
    EXPECT_FLOAT_EQ(panel.localPosition.x, outward * 858);
    world.Tap(toggle);
    // Time for the slide to end; read earlier, the position could lie between the two ends.
    world.StepSeconds(0.5);
    EXPECT_FLOAT_EQ(panel.localPosition.x, outward * 427);
    world.Tap(toggle);
    world.StepSeconds(0.5);
    EXPECT_FLOAT_EQ(panel.localPosition.x, outward * 858);
  }
}

}  // namespace
