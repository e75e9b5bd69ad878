/*
 * Tests what the plugin does over time: scene changes, pauses, duplicates, start-up flags and
 * destruction. The world is stepped frame by frame, and the recorded bridge calls and event
 * counters show how often something was reported. LoadPlugin leaves the component one frame short
 * of start-up, which gives a test room to set flags or destroy it first. Static state such as
 * Instance and the event cache is reset by the fixture.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "omnistat_fixture.h"

namespace analytics_test {
namespace {

using Omnistat::EventManager;

class EventManagerFrameTest : public OmnistatFixture {};

TEST_F(EventManagerFrameTest, ReportsEachNewSceneByNameOnce) {
  auto pluginScene = [] { engine::Node::Create("Omnistat").AddComponent<EventManager>(); };
  world().LoadList({{"SceneCustomCode", pluginScene}, {"Console", [] {}}, {"Console", [] {}}, {"Other", [] {}}});
  world().Step();
  auto* manager = EventManager::Instance;
  ASSERT_NE(manager, nullptr);
  int newScenes = 0;
  manager->NewSceneEvent.SubscribeForever([&] { ++newScenes; });
  int startScenes = 0;
  manager->StartSceneEvent.SubscribeForever([&] { ++startScenes; });
  world().Step(3);
  // The manager pointer is used across these loads, so the plugin has to survive scene changes.
  // Two frames per load let the switch and the name check take place.
  for (int index : {1, 2, 3}) {
    engine::SceneManager::LoadScene(index);
    world().Step(2);
  }
  // Index 2 has the same name as index 1: nothing new to report.
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"StartApp()", "StartScene(0, SceneCustomCode)",
                                                   "StartScene(1, Console)", "StartScene(3, Other)"}));
  // The counters cover Console at index 1 and Other at index 3. The first scene appears in the
  // recorded calls but not in these counts.
  EXPECT_EQ(newScenes, 2);
  EXPECT_EQ(startScenes, 2);
  EXPECT_EQ(manager->currentLevel, "Other");
}

TEST_F(EventManagerFrameTest, PauseHeldFiveFramesGivesOnePauseAndOneResume) {
  auto& manager = LoadPlugin();
  StartPlugin();
  int pauses = 0, resumes = 0;
  manager.PauseEvent.SubscribeForever([&] { ++pauses; });
  manager.ResumeEvent.SubscribeForever([&] { ++resumes; });
  engine::Time::timeScale = 0.5;
  world().Step(2);
  // A scale of 0.5 is followed but is not a pause: the pause count below is cumulative and still
  // ends at 1.
  EXPECT_FLOAT_EQ(manager.currentTimescale, 0.5f);
  engine::Time::timeScale = 0;
  // Holding zero for five frames must raise one event, so the plugin has to react to the change
  // and not to the value in each frame.
  world().Step(5);
  EXPECT_EQ(pauses, 1);
  EXPECT_EQ(resumes, 0);
  engine::Time::timeScale = 1;
  world().Step(3);
  EXPECT_EQ(pauses, 1);
  EXPECT_EQ(resumes, 1);
  // Nothing goes to the native side for time-scale changes.
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"StartApp()", "StartScene(0, Console)"}));
}

TEST_F(EventManagerFrameTest, SystemPauseAndResumeLogAndReachTheBridge) {
  LoadPlugin();
  StartPlugin();
  TakeCalls();
  world().engine().SetApplicationPause(true);
  world().engine().SetApplicationPause(false);
  // A system resume reaches the bridge as StartApp(). No frame is stepped, so both notifications
  // must be handled inside SetApplicationPause.
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"PauseApp()", "StartApp()"}));
  EXPECT_EQ(CountLines("Omnistat: Pause"), 1);
  EXPECT_EQ(CountLines("Omnistat: Resume"), 1);
}

TEST_F(EventManagerFrameTest, SecondPluginDestroysItselfAndReportsNothing) {
  // Loads directly because LoadPlugin creates just one component, and this test needs two in the
  // same scene.
  world().Load(
      [] {
        engine::Node::Create("Omnistat").AddComponent<EventManager>();
        engine::Node::Create("Omnistat").AddComponent<EventManager>();
      },
      "Console");
  world().Step(2);
  ASSERT_NE(EventManager::Instance, nullptr);
  // One start-up and one scene report: the copy left before its first frame's work.
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"StartApp()", "StartScene(0, Console)"}));
  int plugins = 0;
  // The surviving node may sit in the persistent scene or the active one, so both are counted;
  // each comparison adds 0 or 1.
  for (auto* root : engine::SceneManager::PersistentScene()->RootNodes()) plugins += root->name == "Omnistat";
  for (auto* root : engine::SceneManager::ActiveScene()->RootNodes()) plugins += root->name == "Omnistat";
  EXPECT_EQ(plugins, 1);

  engine::Node::Destroy(&EventManager::Instance->node());
  // Destruction is given one frame to finish before Instance is expected to be null.
  world().Step();
  EXPECT_EQ(EventManager::Instance, nullptr);
  // With no live plugin, custom events are cached again.
  EventManager::LogEvent("after");
  EXPECT_EQ(EventManager::CachedEventCount(), 1u);
}

TEST_F(EventManagerFrameTest, DebugFlagFollowsTheHostCopiesWhenHostManaged) {
  struct Case {
    bool customCodeEnable, ccDebugMode, ownDebugMode, bridgeFlag;
  };
  // Without customCodeEnable the component's own setting decides: ccDebugMode true with
  // ownDebugMode false gives false. With it, ccDebugMode decides, so true with false gives true.
  const Case cases[] = {
      {false, false, false, false}, {false, true, true, true},  {false, true, false, false},
      {true, true, false, true},    {true, false, true, false},  // the host copy overrides the component's own setting
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.customCodeEnable << c.ccDebugMode << c.ownDebugMode);
    Restart();
    // The static flags come after Restart, which resets static state, and before the plugin starts
    // and reads them.
    EventManager::customCodeEnable = c.customCodeEnable;
    EventManager::ccDebugMode = c.ccDebugMode;
    EventManager::ccDebugMenu = true;
    auto& manager = LoadPlugin();
    manager.DebugMode = c.ownDebugMode;
    StartPlugin();
    EXPECT_EQ(Omnistat::NativeBridge::DebugMode(), c.bridgeFlag);
    // ccDebugMenu is true in every row, so DebugMenu turns true just where the host copies apply.
    EXPECT_EQ(manager.DebugMenu, c.customCodeEnable);
  }
}

}  // namespace
}  // namespace analytics_test

namespace analytics_test {
namespace {

TEST_F(EventManagerFrameTest, PluginDestroyedWhileWaitingForTheConfigurationNeverStarts) {
  // The fixture has already read the configuration, so it must be forgotten for the plugin to have
  // something to wait for.
  framework::VeltoParseJsonConfig::ResetState();  // the configuration is not read yet
  auto& manager = LoadPlugin();
  world().Step();  // Start: a reader is created and the plugin waits for it
  ASSERT_FALSE(framework::VeltoParseJsonConfig::isInit);
  engine::Node::Destroy(&manager.node());
  // The reader must carry on without the plugin that created it. The extra frame afterwards is
  // where a leftover wait would call StartApp.
  world().StepUntil([] { return framework::VeltoParseJsonConfig::isInit; });
  ASSERT_TRUE(framework::VeltoParseJsonConfig::isInit);
  world().Step();
  EXPECT_EQ(Omnistat::EventManager::Instance, nullptr);
  for (const auto& call : TakeCalls()) EXPECT_NE(call, "StartApp()");
}

}  // namespace
}  // namespace analytics_test
