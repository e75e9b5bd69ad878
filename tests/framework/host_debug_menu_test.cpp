#include <gtest/gtest.h>

#include <algorithm>

#include "config_test_support.h"
#include "engine/core/node.h"
#include "engine/ui/modal_windows.h"
#include "framework/custom_resources_manager.h"
#include "framework/plugin_registry.h"
#include "framework/velto_logger_console.h"
#include "framework/velto_parse_json_config.h"
#include "support/ui_world.h"

namespace {

using framework::CustomResourcesManager;
using framework::PluginHooks;
using framework::PluginMarkers;
using framework::PluginRegistry;
using State = CustomResourcesManager::DebugMenuState;

// The host's debug menu in a real offscreen window at 1280 x 720: cells 213 x 90 from x 640.
class HostDebugMenuTest : public ::testing::Test {
 protected:
  // Static state is cleared first, and the configuration and the plugin are in place before the
  // scene creates the host.
  void SetUp() override {
    Reset();
    engine::JsonValue project = framework_test::ShippedJson("velto_project.txt");
    project.Remove("custom_code_debug");  // the scene's switch holds
    data.Write("velto_project.txt", project);
    PluginHooks omnistat;
    omnistat.debugMenuLabel = "Omnistat";
    omnistat.setDebugMenu = [this](bool open) { ccDebugMenu = open; };
    omnistat.drawDebugMenu = [this] { ++draws; };
    omnistat.closeDebugMenu = [this] { ++closes; };
    PluginRegistry::Register(PluginMarkers::kOmnistat, std::move(omnistat));
    world = std::make_unique<testing_support::UiWorld>();
    // A skip here leaves host null. The test body does not run, but TearDown still does.
    if (!world->ui().hasScreen()) GTEST_SKIP() << "no offscreen video driver";
    world->Load([this] {
      host = &engine::Node::Create("CustomResourcesManager").AddComponent<CustomResourcesManager>();
      host->debugMenu = true;
      host->shouldLoadNextScene = false;
    });
    world->Step(2);
  }
  void TearDown() override {
    // The world goes first because the host component lives in it. Clearing the registry then
    // drops the hooks, which point into this fixture.
    world.reset();
    Reset();
  }
  static void Reset() {
    CustomResourcesManager::ResetState();
    framework::VeltoParseJsonConfig::ResetState();
    framework::VeltoLoggerConsole::ResetState();
    PluginRegistry::Clear();
  }
  // Flips y for a window 720 high; after a resize the result would no longer fit.
  static engine::Vec2 Ui(float x, float y) { return {x, 720 - y}; }

  framework_test::DataFolder data;
  std::unique_ptr<testing_support::UiWorld> world;
  CustomResourcesManager* host = nullptr;
  bool ccDebugMenu = false;
  int draws = 0, closes = 0;
};

TEST_F(HostDebugMenuTest, APluginMenuOpensFromTheMainMenuAndExitClosesItForGood) {
  EXPECT_EQ(host->MenuRect, (engine::Rect{640, 0, 639, 450}));
  EXPECT_TRUE(host->omnistatDebugMode);  // the main menu switches both debug modes on
  EXPECT_TRUE(host->veltoEventsDebugMode);
  // Half a cell is 106 x 45, so the tap lands at (746, 135) from the top, which is y 585 in UI
  // points.
  world->TapAt(Ui(640 + 106, 90 + 45));  // "Omnistat", first cell of the second row
  world->Step();
  EXPECT_EQ(host->debugMenuState, State::Omnistat);
  EXPECT_TRUE(ccDebugMenu);
  // The count so far is taken as a baseline, so the check covers just the next two steps, one draw
  // per step.
  const int drawn = draws;
  world->Step(2);
  EXPECT_EQ(draws, drawn + 2);
  world->TapAt(Ui(1066 + 106, 360 + 45));  // "Exit", the bottom-right cell
  world->Step();
  EXPECT_EQ(host->debugMenuState, State::Main);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(ccDebugMenu);
  const int atExit = draws;
  world->Step(2);
  EXPECT_EQ(draws, atExit);
}

// The buttons lie over the menu's box, so their captions read in full white; and the menu steps
// aside while a window waits for an answer (it covered an advert's close button).
TEST_F(HostDebugMenuTest, TheButtonsReadClearlyAndTheMenuStepsAsideForAnOpenWindow) {
  world->Step(2);
  int brightest = 0;
  for (float x = 640 + 60; x < 640 + 150; x += 1)
    for (float y = 90 + 35; y < 90 + 55; y += 1) {
      const engine::Rgba8 p = world->PixelAt(Ui(x, y));
      brightest = std::max({brightest, int(p.r), int(p.g), int(p.b)});
    }
  EXPECT_GT(brightest, 200) << "the caption of the Omnistat button";

  engine::ModalWindows::Opened();
  world->TapAt(Ui(640 + 106, 90 + 45));
  world->Step(3);  // the GUI takes a click a frame after it
  EXPECT_EQ(host->debugMenuState, State::Main) << "no button under an open window";
  engine::ModalWindows::Closed();
  world->Step(2);  // drawn again
  world->TapAt(Ui(640 + 106, 90 + 45));
  world->Step();
  EXPECT_EQ(host->debugMenuState, State::Omnistat);
}

TEST_F(HostDebugMenuTest, APluginThatIsSwitchedOffOffersNoButton) {
  host->enableOmnistat = false;
  world->Step();
  // The same spot opens Omnistat in the test above, so an unchanged state means that the button is
  // gone.
  world->TapAt(Ui(640 + 106, 90 + 45));
  world->Step();
  EXPECT_EQ(host->debugMenuState, State::Main);
  EXPECT_FALSE(ccDebugMenu);
}

TEST_F(HostDebugMenuTest, TheMenuFollowsAResizedWindow) {
  world->ui().ResizeWindow(1920, 1080);
  world->Step(2);
  EXPECT_EQ(host->dx, 320);
  EXPECT_EQ(host->dy, 135);
  EXPECT_EQ(host->MenuRect, (engine::Rect{960, 0, 960, 675}));
}

}  // namespace
