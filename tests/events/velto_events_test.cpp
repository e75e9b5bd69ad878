// The events core: start-up, the scene rule, the time-scale and orientation watch, the automatic
// pause and the host's copies.
#include <gtest/gtest.h>

#include "engine/core/device.h"
#include "engine/core/time.h"
#include "events/ad.h"
#include "events/pause_controller.h"
#include "events_world.h"

namespace {

using events::VeltoEvents;
using events_tests::EventsWorld;

TEST(VeltoEventsStartTest, RenamesItsNodeRegistersListenersInOrderAndSendsAPendingCross) {
  events_tests::EventsStatics statics;
  // With no plugin alive nothing reaches the native side yet; the request is kept and becomes the
  // first of the eight calls checked below.
  events::Ad::EnableCross(true);  // before start-up: kept for later
  EXPECT_TRUE(statics.native->Calls().empty());
  int endInit = 0;
  VeltoEvents::EndInit.SubscribeForever([&] { ++endInit; });

  testing_support::World world;
  VeltoEvents* first = nullptr;
  world.Load([&] {
    first = &engine::Node::Create("Events").AddComponent<VeltoEvents>();
    // Set while the scene is being built, before the plugin starts, so that start-up passes it on
    // to the native bridge.
    first->DebugMode = true;
  });
  EXPECT_FALSE(VeltoEvents::isInit) << "waits for the configuration";
  world.Step(2);
  ASSERT_EQ(VeltoEvents::Instance, first);
  EXPECT_TRUE(VeltoEvents::isInit);
  EXPECT_EQ(endInit, 1);
  EXPECT_EQ(first->node().name, "VeltoEvents");
  EXPECT_EQ(VeltoEvents::currentObjectName, "VeltoEvents");
  EXPECT_TRUE(first->node().isPersistent());
  EXPECT_TRUE(events::NativeBridge::GetDebugMode());

  const auto calls = statics.native->Calls();
  // One kept cross request and seven listener groups. The cross request comes before the
  // listeners, and a new group changes both this count and the list below.
  ASSERT_EQ(calls.size(), 8u);
  EXPECT_EQ(calls[0].method, "enableCross");
  const char* groups[] = {"banner", "interstitial", "video", "rewardedVideo", "sharing", "internet", "policy"};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(calls[i + 1].method, "addAdListener");
    // Listeners are registered under the new node name, not "Events", so the rename has to come
    // before the registration.
    EXPECT_EQ(calls[i + 1].args, (std::vector<engine::NativeArg>{std::string("VeltoEvents"), std::string(groups[i])}));
  }
  // With AutoInterstitial on and no configured scenes, the list exists and is empty.
  ASSERT_TRUE(first->autoInterstitialScenes);
  EXPECT_TRUE(first->autoInterstitialScenes->empty());

  // A second plugin destroys its own node; the first stays.
  world.Load([] { engine::Node::Create("Events2").AddComponent<VeltoEvents>(); }, "Other");
  world.Step();
  EXPECT_EQ(VeltoEvents::Instance, first);
  EXPECT_EQ(engine::Node::Find("Events2"), nullptr);
  bool ran = false;
  // Start-up is already over, so the callback runs inside this call, without another step.
  VeltoEvents::isInitPlugin([&] { ran = true; });
  EXPECT_TRUE(ran);
}

// A missing list lets every change count, while an empty list lets none. With no list, A, B, A
// gives 2: A follows the bootstrap and is not counted, then B and the second A are. With A,
// Marked, B only the change to B counts, giving 1.
TEST(VeltoEventsSceneTest, SceneRuleRaisesOnlyQualifyingChanges) {
  struct Case {
    const char* name;
    // May be empty, which keeps the plugin as the world made it; the loop tests for that before
    // calling.
    std::function<void(VeltoEvents&)> setup;
    std::vector<const char*> path;  // scenes after the bootstrap
    int expected;                   // "newScene" calls
  };
  using List = std::vector<events::AutoInterstitialScene>;
  const std::vector<Case> cases = {
      {"first scene and the one after the bootstrap never count", {}, {"A"}, 0},
      {"empty list: nothing qualifies", {}, {"A", "B", "A"}, 0},
      {"no list at all: every change", [](VeltoEvents& p) { p.autoInterstitialScenes.reset(); }, {"A", "B", "A"}, 2},
      {"listed scene only",
       [](VeltoEvents& p) {
         // The flag beside the name is the skip mark: false lets the scene count, while true, in
         // the next case, keeps it listed but without effect.
         p.autoInterstitialScenes = std::make_shared<List>(List{{"B", false}});
       },
       {"A", "B", "A"},
       1},
      {"skipped entry does not count",
       [](VeltoEvents& p) {
         p.autoInterstitialScenes = std::make_shared<List>(List{{"B", true}});
       },
       {"A", "B"},
       0},
      {"marker root suppresses", [](VeltoEvents& p) { p.autoInterstitialScenes.reset(); }, {"A", "Marked", "B"}, 1},
      {"disabling ads in progress",
       [](VeltoEvents& p) {
         p.autoInterstitialScenes.reset();
         events::Ad::disablingAdsIsInProgress = true;
       },
       {"A", "B"},
       0},
      {"AutoInterstitial off",
       [](VeltoEvents& p) {
         p.autoInterstitialScenes.reset();
         p.AutoInterstitial = false;
       },
       {"A", "B"},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EventsWorld w;
    if (c.setup) c.setup(*w.plugin);
    // Drops what start-up sent, so the count covers the path alone.
    w.statics.native->ClearCalls();
    for (const char* scene : c.path) w.Go(scene);
    EXPECT_EQ(w.NativeCalls("newScene"), c.expected);
    // Holds in every case, also where nothing was raised: the current level follows the scene
    // whether or not the change qualifies.
    EXPECT_EQ(w.plugin->currentLevel, c.path.back());
  }
}

// In the program the plugin's first frame comes after the launch scene has opened, so its clock
// starts behind the time since that scene loaded and the time check never fires there: the
// change from the launch scene to the console must still be seen (and raise the console's
// interstitial). A clock set back stands for that start.
TEST(VeltoEventsSceneTest, ASceneChangeIsSeenWhileThePluginsClockIsBehind) {
  using List = std::vector<events::AutoInterstitialScene>;
  EventsWorld w([](VeltoEvents& p) { p.autoInterstitialScenes = std::make_shared<List>(List{{"B", false}}); });
  // Puts the clock behind the time since the scene loaded; without this the time check could
  // notice the change and hide a fault in the other way of seeing it.
  w.plugin->time = -1;
  w.Go("A");
  w.world.Step(20);
  EXPECT_EQ(w.plugin->currentLevel, "A");
  w.Go("B");
  EXPECT_EQ(w.NativeCalls("newScene"), 1);
}

TEST(VeltoEventsSceneTest, ConfiguredScenesBecomeThePluginsList) {
  EventsWorld w({}, [](engine::JsonValue& project) {
    // The configuration holds plain names; each becomes an entry with its skip mark off, in the
    // same order.
    project.Set("auto_interstitial_scenes", engine::JsonValue::Array{"B", "Console"});
  });
  ASSERT_TRUE(w.plugin->autoInterstitialScenes);
  EXPECT_EQ(*w.plugin->autoInterstitialScenes,
            (std::vector<events::AutoInterstitialScene>{{"B", false}, {"Console", false}}));
  // The first A follows the bootstrap, B is listed, and the last A is not, which leaves one call.
  for (const char* scene : {"A", "B", "A"}) w.Go(scene);
  EXPECT_EQ(w.NativeCalls("newScene"), 1);
}

TEST(VeltoEventsSceneTest, MarkedSceneStillBecomesTheCurrentLevel) {
  EventsWorld w;
  w.plugin->autoInterstitialScenes.reset();
  int raised = 0;
  VeltoEvents::NewSceneEvent.SubscribeForever([&] { ++raised; });
  w.Go("A");
  w.Go("Marked");
  EXPECT_EQ(w.plugin->currentLevel, "Marked");
  // A follows the bootstrap and Marked is suppressed, so nothing has been raised so far. Going
  // back to A then counts, which shows that the marker holds back only its own scene.
  EXPECT_EQ(raised, 0);
  w.Go("A");
  EXPECT_EQ(raised, 1);
}

TEST(VeltoEventsWatchTest, TimeScaleRaisesOnePauseAndOneResume) {
  EventsWorld w;
  int pauses = 0, resumes = 0;
  VeltoEvents::PauseEvent.SubscribeForever([&] { ++pauses; });
  VeltoEvents::ResumeEvent.SubscribeForever([&] { ++resumes; });
  // Only crossing zero matters: 1 to 0 pauses, the second 0 is silent, 0 to 0.5 resumes, and 0.5
  // to 1 is silent because time was already running.
  for (double scale : {1.0, 0.0, 0.0, 0.5, 1.0}) {
    engine::Time::timeScale = scale;
    w.world.Step(2);
  }
  EXPECT_EQ(pauses, 1);
  EXPECT_EQ(resumes, 1);
  EXPECT_EQ(w.NativeCalls("pauseScene"), 1);
  EXPECT_EQ(w.NativeCalls("resumeScene"), 1);
  // The time scale is shared by the whole process, so it is put back for the tests that follow.
  engine::Time::timeScale = 1;
}

TEST(VeltoEventsWatchTest, OrientationIsReportedOnTheFirstFrameAndOnAPortraitResize) {
  engine::Device::SetScreenSize(1280, 720);
  int raised = 0;
  // Subscribed in the set-up callback, before the plugin's first frame; a subscription made after
  // the world exists would miss the first report.
  EventsWorld w([&](VeltoEvents&) { VeltoEvents::OrientationChangeEvent.SubscribeForever([&] { ++raised; }); });
  w.world.Step(2);
  EXPECT_EQ(raised, 1) << "first frame only";
  // The size changes but the width stays the larger side, so a resize alone must not raise the
  // event.
  engine::Device::SetScreenSize(1300, 700);
  w.world.Step(3);
  EXPECT_EQ(raised, 1) << "still landscape";
  engine::Device::SetScreenSize(720, 1280);
  w.world.Step(3);
  EXPECT_EQ(raised, 2);
  EXPECT_EQ(w.plugin->CurrentOrientation, engine::ScreenOrientation::Portrait);
  engine::Device::SetScreenSize(1280, 720);
}

TEST(VeltoEventsPauseTest, AutoPauseStopsTimeWhileTheInterstitialShowsAndHoldsItAcrossASceneLoad) {
  EventsWorld w([](VeltoEvents& p) { p.AutoPause = true; });
  engine::Time::timeScale = 0.5;
  // Lets the plugin see 0.5 as the running scale, so that the 1 restored at the end is known to
  // come from the later scene and not from this value.
  w.world.Step();
  w.Send("onAdEvent", R"({"bannerType":"interstitial","event":"imp"})");
  // No step lies between the message and this check: the pause takes effect while the message is
  // handled.
  EXPECT_EQ(engine::Time::timeScale, 0);
  EXPECT_TRUE(events::PauseController::needToPause);

  // The next scene starts at scale 1 (a loader set it); the re-pause routine stops it again.
  w.Go("A");
  engine::Time::timeScale = 1;
  w.world.Step(2);
  EXPECT_EQ(engine::Time::timeScale, 0);

  // Closing gives back the last running scale seen: the loader's 1.
  w.Send("onAdEvent", R"({"bannerType":"interstitial","event":"closed"})");
  EXPECT_EQ(engine::Time::timeScale, 1);
  EXPECT_FALSE(events::PauseController::needToPause);
  // More frames after closing, to show that the re-pause routine has stopped and does not set the
  // scale to 0 again.
  w.world.Step(3);
  EXPECT_EQ(engine::Time::timeScale, 1);
  engine::Time::timeScale = 1;
}

TEST(VeltoEventsPauseTest, ClosingRestoresTheScaleFromBeforeTheImpression) {
  EventsWorld w([](VeltoEvents& p) { p.AutoPause = true; });
  // No step follows, so the plugin has had no frame in which to see 0.5. The scale must be read at
  // the impression itself, or closing would give back an older value.
  engine::Time::timeScale = 0.5;
  w.Send("onAdEvent", R"({"bannerType":"interstitial","event":"imp"})");
  EXPECT_EQ(engine::Time::timeScale, 0);
  w.Send("onAdEvent", R"({"bannerType":"interstitial","event":"closed"})");
  EXPECT_EQ(engine::Time::timeScale, 0.5);
  engine::Time::timeScale = 1;
}

TEST(VeltoEventsPauseTest, WithoutAutoPauseAnImpressionLeavesTimeRunning) {
  EventsWorld w;
  w.Send("onAdEvent", R"({"bannerType":"interstitial","event":"imp"})");
  EXPECT_EQ(engine::Time::timeScale, 1);
}

TEST(VeltoEventsHostTest, HostCopiesOverrideTheSettingsAndResubscribeTheForwarders) {
  EventsWorld w([](VeltoEvents&) {
    // The host's copies take effect only with this switch on, and they are set before the plugin
    // starts so that start-up already uses them.
    VeltoEvents::customCodeEnable = true;
    VeltoEvents::ccAutoInterstitialScenes = std::make_shared<std::vector<events::AutoInterstitialScene>>(
        std::vector<events::AutoInterstitialScene>{{"A", false}, {"B", false}});
    VeltoEvents::ccDebugMode = true;
  });
  EXPECT_TRUE(w.plugin->DebugMode);
  // Compares the pointers, not the contents: the plugin shares the host's list, so a later change
  // by the host is seen by both.
  EXPECT_EQ(w.plugin->autoInterstitialScenes, VeltoEvents::ccAutoInterstitialScenes) << "the host's own list";
  w.Go("A");
  w.Go("B");
  EXPECT_EQ(w.NativeCalls("newScene"), 1);

  VeltoEvents::ccAutoInterstitial = false;
  // The host's copy is taken over while running, and one frame is enough for it.
  w.world.Step();
  EXPECT_FALSE(w.plugin->AutoInterstitial);
  // A is listed and no longer the first scene, so it would count; only the switched-off setting
  // keeps the number at 1.
  w.Go("A");
  EXPECT_EQ(w.NativeCalls("newScene"), 1);

  VeltoEvents::ccAutoInterstitial = true;
  w.world.Step();
  w.Go("B");
  EXPECT_EQ(w.NativeCalls("newScene"), 2) << "forwarders back, once each";
  // Switching back on must subscribe each forwarder once. A second subscriber would send the
  // native call twice for one scene change.
  EXPECT_EQ(VeltoEvents::NewSceneEvent.SubscriberCount(), 1u);
}

TEST(VeltoEventsHostTest, ApplicationInactiveIsForwardedToTheNativeSide) {
  EventsWorld w;
  w.plugin->OnApplicationInactive();
  EXPECT_EQ(w.NativeCalls("applicationInactive"), 1);
}

// The public names write into the one shared state, and one reset starts all of it anew.
TEST(VeltoEventsStateTest, NamesShareTheStateAndOneResetRestoresIt) {
  // Earlier tests may have left values in the shared state, so this one starts from the defaults.
  VeltoEvents::ResetStatics();
  VeltoEvents::ccDebugMode = true;
  VeltoEvents::ccInterstitialDelay = 5;
  VeltoEvents::currentObjectName = "Other";
  VeltoEvents::statuses = {"Loading"};
  VeltoEvents::ALL_TIME = 3;
  VeltoEvents::deltaInterval = 2;
  VeltoEvents::firstShow = true;
  // Written through the public names and read through the state object: both must reach the same
  // storage, not two copies.
  EXPECT_TRUE(VeltoEvents::state.ccDebugMode);
  EXPECT_EQ(VeltoEvents::state.ccInterstitialDelay, 5);
  EXPECT_EQ(VeltoEvents::state.statuses.size(), 1u);
  int raised = 0;
  VeltoEvents::EndShowStatus.SubscribeForever([&] { ++raised; });

  // Every value set above differs from its default, for example 5 against 60 and 3 against 30, so
  // a field the reset forgets shows up below.
  VeltoEvents::ResetStatics();
  EXPECT_FALSE(VeltoEvents::ccDebugMode);
  EXPECT_EQ(VeltoEvents::ccInterstitialDelay, 60);
  EXPECT_TRUE(VeltoEvents::currentObjectName.empty());
  EXPECT_TRUE(VeltoEvents::statuses.empty());
  EXPECT_EQ(VeltoEvents::ALL_TIME, 30);
  EXPECT_EQ(VeltoEvents::deltaInterval, 0.5f);
  EXPECT_FALSE(VeltoEvents::firstShow);
  EXPECT_TRUE(VeltoEvents::ccAutoInterstitial);
  // Raised after the reset with the old handler still in scope; the counter stays 0 only if the
  // subscription itself is gone.
  VeltoEvents::EndShowStatus.Raise();
  EXPECT_EQ(raised, 0) << "the reset drops the subscriptions too";
}

}  // namespace
