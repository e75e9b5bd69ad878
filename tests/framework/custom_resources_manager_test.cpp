/*
 * Drives the host component through its start-up inside a small test world: configuration goes
 * into a data folder, fake plugins are registered, a bootstrap scene creates the host, and frames
 * are stepped. The outcome is read from the lists the fakes fill, the captured log, the host's
 * public fields and the active scene. The host, the configuration reader, the logger and the
 * registry keep static state, so files and registrations come before the scene loads and the state
 * is cleared between runs.
 */
#include "framework/custom_resources_manager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "config_test_support.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/native/native_messages.h"
#include "framework/plugin_registry.h"
#include "framework/velto_logger_console.h"
#include "framework/velto_parse_json_config.h"

namespace {

using engine::JsonValue;
using framework::CustomResourcesManager;
using framework::PluginHooks;
using framework::PluginMarkers;
using framework::PluginRegistry;
using framework::VeltoParseJsonConfig;
using framework_test::LogLines;
using framework_test::ShippedJson;

// An empty component: the fakes only need something to attach, and one test uses it as the owner
// of a callback.
struct FakePlugin : engine::Component {};

class HostTest : public ::testing::Test {
 protected:
  // State is cleared on both sides of a test, so nothing leaks in from an earlier suite or out to
  // a later one. On the way out the world goes first, while the hooks are still registered;
  // clearing the registry then drops the lambdas that point at this fixture.
  void SetUp() override { Reset(); }
  void TearDown() override {
    world.reset();
    Reset();
  }
  static void Reset() {
    CustomResourcesManager::ResetState();
    VeltoParseJsonConfig::ResetState();
    framework::VeltoLoggerConsole::ResetState();
    PluginRegistry::Clear();
    // One test freezes time with a scale of 0, which would otherwise carry over into the next.
    engine::Time::timeScale = 1;
  }

  // A fake for each marker that records where and in which order it was created.
  void RegisterFakes(std::initializer_list<std::string_view> markers) {
    for (std::string_view marker : markers) {
      PluginHooks hooks;
      // The lambdas own a copy of the marker, because they run after the loop's view is gone. An
      // entry pairs marker and node, as in "EventManager@Omnistat", since the two names can
      // differ.
      hooks.create = [this, m = std::string(marker)](engine::Node& node) {
        created.push_back(m + "@" + node.name);
        node.AddComponent<FakePlugin>();
      };
      hooks.markHostManaged = [this, m = std::string(marker)] { managed.push_back(m); };
      hooks.pushSettings = [this](const framework::HostSettings& s) {
        // All fakes share this counter, so a test that counts pushes has to register a single
        // fake.
        ++pushes;
        pushedFontSize = s.consoleFontSize;
      };
      hooks.hostStarted = [this, m = std::string(marker)] { started.push_back(m); };
      PluginRegistry::Register(marker, std::move(hooks));
    }
  }
  // Replaces the whole set of marker files: names from an earlier call do not stay behind.
  void Markers(std::initializer_list<const char*> names) {
    data.Remove("CustomCode");
    for (const char* n : names) data.Write(std::string("CustomCode/") + n + ".txt", std::string(n));
  }
  // Loads the bootstrap scene (the host, with `setUp` applied to it) and steps `frames`.
  CustomResourcesManager& Start(int frames = 1, std::function<void(CustomResourcesManager&)> setUp = {}) {
    // The new world replaces the previous one, so a reference returned by an earlier Start must
    // not be used from here on.
    world = std::make_unique<testing_support::World>();
    CustomResourcesManager* host = nullptr;
    world->LoadList({{"SceneCustomCode",
                      [&] {
                        host = &engine::Node::Create("CustomResourcesManager").AddComponent<CustomResourcesManager>();
                        // Runs once the component exists but before the first frame, so it acts
                        // like values saved in the scene, which the configuration can still
                        // override.
                        if (setUp) setUp(*host);
                      }},
                     {"Next", [] { engine::Node::Create("NextRoot"); }}});
    world->Step(frames);
    return *host;
  }
  void WriteProject(const JsonValue& project) const { data.Write("velto_project.txt", project); }
  std::string Scene() const { return engine::SceneManager::ActiveSceneName(); }

  framework_test::DataFolder data;
  LogLines log;
  std::unique_ptr<testing_support::World> world;
  std::vector<std::string> created, managed, started;
  int pushes = 0;
  int pushedFontSize = 0;
};

// The fakes are registered with the logger first, yet it must be created last: the order belongs
// to the host, not to the registry. The marker "SomethingElse" matches no plugin and must pass
// without a warning.
TEST_F(HostTest, StartsEveryMarkedPluginWithTheLoggerLastAndReportsThem) {
  RegisterFakes({PluginMarkers::kVeltoLoggerConsole, PluginMarkers::kVeltoEvents, PluginMarkers::kOmnistat,
                 PluginMarkers::kCustomQualitySetup});
  Markers({"VeltoLoggerConsole", "VeltoEvents", "EventManager", "CustomQualitySetup", "SomethingElse"});
  Start();
  EXPECT_EQ(created, (std::vector<std::string>{"CustomQualitySetup@CustomQualitySetup", "EventManager@Omnistat",
                                               "VeltoEvents@VeltoEvents", "VeltoLoggerConsole@VeltoLogger"}));
  EXPECT_TRUE(log.Contains(
      "CustomResourceManager: Starts with plugins:\n    Velto Configs Parser\n    Custom Quality Setup\n    Omnistat\n"
      "    Velto Events\n    Velto Logger"));
  EXPECT_EQ(managed.size(), 4u);
  EXPECT_EQ(started.size(), 4u);
  EXPECT_TRUE(CustomResourcesManager::isInit);
  EXPECT_TRUE(log.warnings.empty());
  // One frame is enough for isInit; the scene is checked after a second one, by when the change
  // must have happened.
  world->Step();
  EXPECT_EQ(Scene(), "Next");
}

TEST_F(HostTest, SwitchedOffUnbuiltAndFailingPluginsAreSkippedAndTheOthersStart) {
  RegisterFakes({PluginMarkers::kVeltoLoggerConsole, PluginMarkers::kOmnistat});
  PluginHooks throwing;
  // The exception leaves the create hook after the host has already made a node for the plugin.
  // Its text must reach the log, and the plugin must be absent from the start report.
  throwing.create = [](engine::Node&) { throw std::runtime_error("quality setup broke"); };
  PluginRegistry::Register(PluginMarkers::kCustomQualitySetup, std::move(throwing));
  Markers({"VeltoLoggerConsole", "VeltoEvents", "EventManager", "CustomQualitySetup"});
  Start(1, [](CustomResourcesManager& h) { h.enableOmnistat = false; });
  // VeltoEvents is on but not built: one warning. Omnistat is built but off: nothing.
  EXPECT_EQ(created, std::vector<std::string>{"VeltoLoggerConsole@VeltoLogger"});
  ASSERT_EQ(log.warnings.size(), 1u);
  EXPECT_NE(log.warnings[0].find("VeltoEvents"), std::string::npos);
  EXPECT_TRUE(log.Contains("quality setup broke"));
  EXPECT_TRUE(log.Contains("CustomResourceManager: Starts with plugins:\n    Velto Configs Parser\n    Velto Logger"));
  world->Step();
  // The node made for the failed plugin must not stay behind empty.
  EXPECT_EQ(engine::Node::Find("CustomQualitySetup"), nullptr);
  EXPECT_EQ(Scene(), "Next");
}

// An entry matches without regard to case and also as a part of the name: "events" is enough for
// VeltoEvents. The shipped project file serves as the base and only its list of entries is
// replaced.
TEST_F(HostTest, DebugModeEntriesSwitchTheFirstMatchingPlugin) {
  struct Case {
    std::vector<const char*> entries;
    bool omnistat, events;
  };
  const std::vector<Case> cases = {
      {{"VeltoEvents"}, false, true},
      {{"VELTOEVENTS"}, false, true},
      {{"events"}, false, true},
      {{"Omnistat"}, true, false},
      {{""}, true, false},
      {{"nothing"}, false, false},
      {{}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries.empty() ? "none" : c.entries[0]);
    // All cases run inside one fixture, so the host and the parsed configuration of the previous
    // case have to be cleared by hand.
    Reset();
    JsonValue project = ShippedJson("velto_project.txt");
    JsonValue list = JsonValue::MakeArray();
    for (const char* e : c.entries) list.Push(e);
    project.Set("debug_mode_for_plugins", list);
    WriteProject(project);
    const CustomResourcesManager& host = Start();
    EXPECT_EQ(host.omnistatDebugMode, c.omnistat);
    EXPECT_EQ(host.veltoEventsDebugMode, c.events);
  }
}

TEST_F(HostTest, ProjectValuesReachTheHostSettings) {
  JsonValue project = ShippedJson("velto_project.txt");
  // This key is the negative of the host's field: true here must arrive as
  // veltoEventsAutoInterstitial == false.
  project.Set("disable_auto_interstitial", true)
      .Set("cross_ad", true)
      .Set("advertising_at_the_start", false)
      .Set("start_screen_opacity", 0.4)
      .Set("enable_veltologger_console", "false")
      .Set("custom_code_debug", false);
  WriteProject(project);
  const CustomResourcesManager& host = Start(1, [](CustomResourcesManager& h) { h.debugMenu = true; });
  EXPECT_FALSE(host.veltoEventsAutoInterstitial);
  EXPECT_TRUE(host.veltoEventsCrossAd);
  EXPECT_FALSE(host.veltoEventsAdAtStart);
  EXPECT_FLOAT_EQ(host.veltoEventsStartScreenOpacity, 0.4f);
  EXPECT_TRUE(host.enableLogConsole);                    // any text turns it on
  EXPECT_FALSE(host.debugMenu);                          // false overrides the scene's true
  EXPECT_FALSE(host.veltoEventsAutoInterstitialScenes);  // automatic interstitials are off
}

// The second half compares shared pointers, not contents, so the host must keep the very list the
// scene gave it rather than an equal copy.
TEST_F(HostTest, TheConfiguredSceneListBecomesTheHostsListUnlessTheSceneSetOne) {
  const CustomResourcesManager& fromConfig = Start();
  ASSERT_TRUE(fromConfig.veltoEventsAutoInterstitialScenes);
  EXPECT_EQ(*fromConfig.veltoEventsAutoInterstitialScenes,
            (std::vector<framework::AutoInterstitialScene>{{"Console", false}}));
  Reset();
  auto own = std::make_shared<std::vector<framework::AutoInterstitialScene>>(
      std::vector<framework::AutoInterstitialScene>{{"Other", true}});
  const CustomResourcesManager& fromScene =
      Start(1, [&](CustomResourcesManager& h) { h.veltoEventsAutoInterstitialScenes = own; });
  EXPECT_EQ(fromScene.veltoEventsAutoInterstitialScenes, own);
}

TEST_F(HostTest, ATestBuildWithTheEventConsoleStartsAfterAFifthOfASecondOfUnscaledTime) {
  // Only the first build_params entry is changed; the rest of the shipped file stays as it is.
  JsonValue builds = ShippedJson("velto_builds.txt");
  (*builds.MutableMembers())["build_params"].MutableElements()->front().Set("build_type", "test");
  data.Write("velto_builds.txt", builds);
  JsonValue project = ShippedJson("velto_project.txt");
  project.Set("event-console", true);
  WriteProject(project);
  engine::Time::timeScale = 0;  // an interstitial paused the game: start-up goes on regardless
  Start();
  EXPECT_FALSE(CustomResourcesManager::isInit);
  // 0.15 s is short of the 0.2 s wait; the next step brings the total to 0.25 s and passes it.
  // Both steps run with the time scale at 0, so a wait on scaled time would never end.
  world->StepSeconds(0.15);
  EXPECT_EQ(Scene(), "SceneCustomCode");
  EXPECT_FALSE(CustomResourcesManager::isInit);
  world->StepSeconds(0.1);
  EXPECT_TRUE(CustomResourcesManager::isInit);
  world->Step();
  EXPECT_EQ(Scene(), "Next");
}

// The same switch as in the test above but without the test build type: one frame is enough, with
// no wait.
TEST_F(HostTest, TheEventConsoleInAReleaseBuildStartsAtOnce) {
  JsonValue project = ShippedJson("velto_project.txt");
  project.Set("event-console", true);
  WriteProject(project);
  Start();
  EXPECT_TRUE(CustomResourcesManager::isInit);
}

TEST_F(HostTest, TheDownloaderWithANextSceneKeepsTheBootstrapScene) {
  bool downloaderMade = false;
  PluginHooks downloader;
  // The downloader is created on the host's own node, unlike the other plugins, which get nodes of
  // their own.
  downloader.create = [&](engine::Node& node) { downloaderMade = node.name == "CustomResourcesManager"; };
  PluginRegistry::Register(PluginMarkers::kAssetBundles, std::move(downloader));
  // Two frames would be enough to leave the bootstrap scene. With the downloader on and a next
  // scene named, the host still reports itself started but does not change the scene.
  Start(2, [](CustomResourcesManager& h) {
    h.enableAssetBundles = true;
    h.assetBundlesNextSceneName = "Next";
  });
  EXPECT_TRUE(downloaderMade);
  EXPECT_TRUE(CustomResourcesManager::isInit);
  EXPECT_EQ(Scene(), "SceneCustomCode");
}

TEST_F(HostTest, InitCallbacksRunOnceAtStartAtOnceAfterAndNeverForADestroyedOwner) {
  std::vector<std::string> ran;
  world = std::make_unique<testing_support::World>();
  FakePlugin* doomed = nullptr;
  world->LoadList({{"SceneCustomCode", [&] {
                      engine::Node::Create("CustomResourcesManager").AddComponent<CustomResourcesManager>();
                      doomed = &engine::Node::Create("Doomed").AddComponent<FakePlugin>();
                    }}});
  // Registered before any frame has run, so it is queued. It registers another callback while it
  // is running, which must neither be lost nor disturb the callbacks being run.
  CustomResourcesManager::isInitPlugin([&] {
    ran.push_back("first");
    CustomResourcesManager::isInitPlugin([&] { ran.push_back("from inside"); });
  });
  CustomResourcesManager::isInitPlugin([&] { ran.push_back("doomed"); }, doomed);
  // The owner is destroyed while its callback is still waiting, so the callback must be dropped
  // instead of run.
  engine::Node::Destroy(&doomed->node());
  world->Step(2);
  // No frame follows this call: once the host has started, the callback has to run inside
  // isInitPlugin itself.
  CustomResourcesManager::isInitPlugin([&] { ran.push_back("late"); });
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "from inside", "late"}));
}

// Both hosts are created in the same scene load. The first one stays as Instance, and the counts
// of one below show that the second did not create or mark the logger again.
TEST_F(HostTest, ASecondHostRemovesItselfAndStartsNothing) {
  RegisterFakes({PluginMarkers::kVeltoLoggerConsole});
  world = std::make_unique<testing_support::World>();
  world->LoadList({{"SceneCustomCode",
                    [] {
                      engine::Node::Create("CustomResourcesManager").AddComponent<CustomResourcesManager>();
                      engine::Node::Create("SecondHost").AddComponent<CustomResourcesManager>();
                    }},
                   {"Next", [] {}}});
  world->Step(2);
  EXPECT_EQ(engine::Node::Find("SecondHost"), nullptr);
  ASSERT_NE(CustomResourcesManager::Instance, nullptr);
  EXPECT_EQ(CustomResourcesManager::Instance->nodeName(), "CustomResourcesManager");
  EXPECT_EQ(created.size(), 1u);
  EXPECT_EQ(managed.size(), 1u);
  // The host and its plugins survive the scene change.
  EXPECT_EQ(Scene(), "Next");
  EXPECT_NE(engine::Node::Find("CustomResourcesManager"), nullptr);
}

TEST_F(HostTest, SettingsArePushedAtCreationAndEveryFrame) {
  RegisterFakes({PluginMarkers::kVeltoLoggerConsole});
  world = std::make_unique<testing_support::World>();
  world->LoadList({{"SceneCustomCode",
                    [] { engine::Node::Create("CustomResourcesManager").AddComponent<CustomResourcesManager>(); }}});
  EXPECT_EQ(pushes, 1);  // when the host was created, before any frame
  world->Step(3);
  CustomResourcesManager::Instance->consoleFontSize = 40;
  world->Step();
  EXPECT_EQ(pushedFontSize, 40);
  // One push at creation, three from the first steps and one from the last make five. It is a
  // lower bound, because start-up may push again before it creates the plugins.
  EXPECT_GE(pushes, 5);
}

// A plugin reads its host-managed copies when it wakes, so the configured values must be pushed
// before the plugins are created, not a frame later.
TEST_F(HostTest, PluginsAreCreatedWithTheConfiguredSettings) {
  // The defaults are the opposite of the configured values, so the test cannot pass unless a push
  // arrived before creation.
  struct Copies {
    bool debugMode = false;
    bool autoInterstitial = true;
  } copies, atCreation;
  PluginHooks hooks;
  hooks.pushSettings = [&](const framework::HostSettings& s) {
    copies.debugMode = s.veltoEventsDebugMode;
    copies.autoInterstitial = s.veltoEventsAutoInterstitial;
  };
  hooks.create = [&](engine::Node& node) {
    // Freezes what had been pushed by this moment; copies itself goes on changing with later
    // pushes.
    atCreation = copies;
    node.AddComponent<FakePlugin>();
  };
  PluginRegistry::Register(PluginMarkers::kVeltoEvents, std::move(hooks));
  Markers({"VeltoEvents"});
  JsonValue project = ShippedJson("velto_project.txt");
  project.Set("debug_mode_for_plugins", JsonValue::Array{JsonValue("VeltoEvents")})
      .Set("disable_auto_interstitial", true);
  WriteProject(project);
  Start();
  EXPECT_TRUE(atCreation.debugMode);
  EXPECT_FALSE(atCreation.autoInterstitial);
}

TEST_F(HostTest, TheApplicationGoingInactiveReachesTheEventsPlugin) {
  std::vector<std::thread::id> calls;
  PluginHooks events;
  events.onApplicationInactive = [&] { calls.push_back(std::this_thread::get_id()); };
  PluginRegistry::Register(PluginMarkers::kVeltoEvents, std::move(events));
  Start(2);
  std::thread native([] { engine::NativeMessages::Post("CustomResourcesManager", "OnApplicationInactive", ""); });
  // Joining first makes sure the message has been posted, so the empty list proves that posting
  // only queues it. The hook then runs in the next frame, on the thread that steps the world.
  native.join();
  EXPECT_TRUE(calls.empty());
  world->Step();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], std::this_thread::get_id());
}

}  // namespace
