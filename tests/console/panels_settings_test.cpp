// The settings panel toggle, the small components that act once when created, and the back key.
#include <gtest/gtest.h>

#include "console/back.h"
#include "console/dont_go_to_sleep.h"
#include "console/grid_manager.h"
#include "console/reposition.h"
#include "console/settings.h"
#include "engine/core/device.h"
#include "engine/core/node.h"
#include "engine/ui/box_collider.h"
#include "engine/ui/button.h"
#include "engine/ui/grid.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/sprite.h"
#include "support/ui_world.h"
#include "support/world.h"

namespace {

using engine::Node;

TEST(SettingsPanelTest, ButtonAndExitToggleThePanelWhoseHitAreasWorkOnlyWhileShown) {
  testing_support::World world;
  console::Settings* settings = nullptr;
  engine::Sprite* panel = nullptr;
  engine::Button* exit = nullptr;
  world.Load([&] {
    Node& root = Node::Create("UI Root");
    panel = &Node::Create("SettingsPanel", &root).AddComponent<engine::Sprite>();
    panel->node().AddComponent<engine::Panel>();
    panel->node().AddComponent<engine::BoxCollider>();
    Node::Create("VersionLabel", &panel->node()).AddComponent<engine::Label>();
    exit = &Node::Create("ExitBtn", &panel->node()).AddComponent<engine::Button>();
    settings = &Node::Create("SettingsBtn", &root).AddComponent<console::Settings>();
    settings->ExitCollider = exit;
    settings->PanelSet = panel;
  });
  world.Step();
  // Each call also checks that both colliders agree with press and that the Panel's alpha equals
  // the sprite's. It returns true only at full alpha with press set, so a false result alone would
  // accept a half-faded panel; the separate checks for alpha 0 rule that out.
  auto shown = [&] {
    const bool hitAreas = panel->GetComponent<engine::BoxCollider>()->enabled() && exit->collider()->enabled();
    EXPECT_EQ(hitAreas, settings->press);
    EXPECT_EQ(panel->GetComponent<engine::Panel>()->alpha, panel->alpha);
    return panel->alpha == 1 && settings->press;
  };
  EXPECT_FALSE(shown());
  EXPECT_EQ(panel->alpha, 0);
  settings->GetComponent<engine::Button>()->Click();
  EXPECT_TRUE(shown());
  exit->Click();
  EXPECT_FALSE(shown());
  EXPECT_EQ(panel->alpha, 0);
  // Two clicks with no frame between them must cancel out, so each click has to flip the state by
  // itself and not wait for the next step.
  settings->GetComponent<engine::Button>()->Click();
  settings->GetComponent<engine::Button>()->Click();
  EXPECT_FALSE(shown());
}

TEST(SmallComponentsTest, KeepAwakeGridCellsAndPanelWidth) {
  // Both flags belong to Device and not to a world, so they are cleared first; a true left by an
  // earlier test would otherwise pass the checks below.
  engine::Device::runInBackground = false;
  engine::Device::SetKeepScreenAwake(false);
  testing_support::World world;
  engine::Grid* grid = nullptr;
  engine::Widget* strip = nullptr;
  world.Load([&] {
    Node& root = Node::Create("UI Root");
    root.AddComponent<console::DontGoToSleep>();
    Node& list = Node::Create("List", &root);
    grid = &list.AddComponent<engine::Grid>();
    list.AddComponent<console::GridManager>();
    Node& panel = Node::Create("Panel", &root);
    panel.AddComponent<engine::Panel>();
    panel.AddComponent<engine::Sprite>().SetSize(426, 540);
    // Holder carries no widget, so the width has to come from the Panel node two levels above the
    // strip.
    Node& holder = Node::Create("Holder", &panel);
    strip = &Node::Create("Strip", &holder).AddComponent<engine::Sprite>();
    strip->SetSize(100, 40);
    strip->node().AddComponent<console::Reposition>();
  });
  EXPECT_TRUE(engine::Device::runInBackground);
  EXPECT_TRUE(engine::Device::KeepScreenAwake());
  EXPECT_EQ(grid->cellWidth, 1500);
  world.StepSeconds(0.05);
  EXPECT_EQ(strip->width, 100) << "the width follows 0.1 s after creation";
  // The two steps add up to 0.15 s, past the delay. The width goes from 100 to the panel's 426,
  // while the height stays 40 instead of taking the panel's 540.
  world.StepSeconds(0.1);
  EXPECT_EQ(strip->width, 426);
  EXPECT_EQ(strip->height, 40);
}

TEST(BackKeyTest, QuitsOnTheKeyGoingDown) {
  testing_support::UiWorld world;
  world.Load([] { Node::Create("Console").AddComponent<console::back>(); });
  // Three frames without a key show that the component does not ask to quit merely by running.
  world.Step(3);
  EXPECT_FALSE(world.engine().QuitRequested());
  world.PressKey(engine::kBackKey);
  EXPECT_TRUE(world.engine().QuitRequested());
}

}  // namespace
