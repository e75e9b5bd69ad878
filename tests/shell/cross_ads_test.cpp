/*
 * Checks how actions registered for a cross-promotion click get to run. The first registration
 * creates a manager node in the active scene; that manager listens for the click event and runs
 * its actions in order, and in the simulating modes key A stands for a click. The manager goes
 * with its scene and an action goes with its owner, so the tests load scenes and destroy nodes
 * between clicks. A new manager gets two frames before its first click.
 */
#include "shell/cross_ads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "counting_bridge.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "events/velto_events.h"
#include "support/ui_world.h"

namespace {

using shell::CrossAds;
using shell::CrossAdsManager;

// Has no behaviour; only its lifetime matters, as the owner an action is tied to.
struct Owner : engine::Component {};

class CrossAdsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.LoadList({{"First", [] {}}, {"Second", [] {}}});
  }
  void TearDown() override {
    engine::SceneManager::UnloadAll();
    engine::Input::Reset();
  }
  // The load is only queued by LoadScene, and the stepped frame applies it.
  void Load(int index) {
    engine::SceneManager::LoadScene(index);
    world.Step();
  }
  // Looks at the root nodes of the active scene only. Each matching name adds 1, so a duplicate
  // manager would show as 2.
  static int ManagerNodes() {
    int count = 0;
    for (engine::Node* root : engine::SceneManager::ActiveScene()->RootNodes())
      count += root->name == CrossAdsManager::kNodeName;
    return count;
  }

  // Declared before the world and so destroyed after it: the bridge is still installed while the
  // world goes down.
  shell_tests::CountingBridgeScope native;
  testing_support::UiWorld world;
};

TEST_F(CrossAdsTest, TwoRegistrationsShareOneManagerAndRunInOrderOnAClick) {
  std::vector<std::string> order;
  events::Ad::CrossClicked.Raise();  // nobody registered: nothing happens
  EXPECT_EQ(CrossAds::CurrentManager(), nullptr);
  CrossAds::AddAction([&] { order.push_back("first"); }, nullptr);
  CrossAds::AddAction([&] { order.push_back("second"); }, nullptr);
  EXPECT_EQ(ManagerNodes(), 1);
  world.Step(2);
  // The request has either reached the bridge or still waits in the flag. Adding both gives 1 in
  // either case, and 2 if it was made twice.
  EXPECT_EQ(native.bridge->crossEnabled + (events::Ad::enableCrossRequired ? 1 : 0), 1)
      << "cross-promotion asked for once";
  events::Ad::CrossClicked.Raise();
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));

  // Built without a node, so the click is called directly on an empty list of actions.
  CrossAdsManager empty;
  empty.CrossClick();  // a manager without actions does nothing
}

TEST_F(CrossAdsTest, ASceneChangeMakesANewManagerAndDropsTheActionsOfGoneOwners) {
  int oldRuns = 0, newRuns = 0, runLong = 0;
  auto& owner = engine::Node::Create("Owner").AddComponent<Owner>();
  CrossAds::AddAction([&] { ++oldRuns; }, &owner);
  world.Step(2);
  CrossAdsManager* first = CrossAds::CurrentManager();
  ASSERT_NE(first, nullptr);

  Load(1);
  EXPECT_EQ(CrossAds::CurrentManager(), nullptr) << "the manager went with its scene";
  events::Ad::CrossClicked.Raise();
  EXPECT_EQ(oldRuns, 0) << "the old manager no longer listens";
  // A null owner ties the action to no component; it lasts as long as the manager does.
  CrossAds::AddAction([&] { ++newRuns; }, nullptr);
  ASSERT_NE(CrossAds::CurrentManager(), nullptr);
  EXPECT_EQ(ManagerNodes(), 1);
  world.Step(2);
  events::Ad::CrossClicked.Raise();
  EXPECT_EQ(newRuns, 1);
  EXPECT_EQ(oldRuns, 0);

  // Within one scene an action ends with its owner.
  auto& shortLived = engine::Node::Create("ShortLived").AddComponent<Owner>();
  CrossAds::AddAction([&] { ++runLong; }, &shortLived);
  // The step lets the destruction finish before the click.
  engine::Node::Destroy(&shortLived.node());
  world.Step();
  events::Ad::CrossClicked.Raise();
  EXPECT_EQ(runLong, 0);
  // Rising from 1 to 2 shows that the click did arrive, so the 0 above means the action was
  // dropped, not that nobody listened.
  EXPECT_EQ(newRuns, 2);
}

TEST_F(CrossAdsTest, TheKeyASimulatesAClickOnlyWhenAsked) {
  int runs = 0;
  CrossAds::AddAction([&] { ++runs; }, nullptr);
  world.Step(2);
  // A full press with both modes off, to show that the key alone does nothing.
  engine::Input::InjectKeyDown(engine::Key::A);
  world.Step();
  engine::Input::InjectKeyUp(engine::Key::A);
  world.Step();
  EXPECT_EQ(runs, 0);
  CrossAds::CurrentManager()->Simulate = true;
  engine::Input::InjectKeyDown(engine::Key::A);
  world.Step(3);  // held: one click for the press, not one per frame
  engine::Input::InjectKeyUp(engine::Key::A);
  world.Step();
  EXPECT_EQ(runs, 1);

  // The events plugin's debug mode (as "custom_code_debug" sets it) asks for it as well.
  CrossAds::CurrentManager()->Simulate = false;
  // Static, so it is switched off again before the check and cannot affect later tests.
  events::VeltoEvents::ccDebugMode = true;
  world.PressKey(engine::Key::A);
  events::VeltoEvents::ccDebugMode = false;
  EXPECT_EQ(runs, 2);
}

}  // namespace
