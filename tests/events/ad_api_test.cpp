// The advertising API's own rules: the cross-promotion lock, the disable-ads flag and the banner
// size asked twice.
#include <gtest/gtest.h>

#include "events/ad.h"
#include "events_world.h"

namespace {

using events::Ad;

TEST(AdApiTest, CrossClickLockTakesOneClickUntilUnlocked) {
  events_tests::EventsWorld w;
  int clicks = 0;
  Ad::CrossClicked.SubscribeForever([&] { ++clicks; });
  Ad::EnableCross(true);
  EXPECT_EQ(w.NativeCalls("enableCross"), 1) << "the name is known: sent at once";
  w.Send("onCrossClicked");
  w.Send("onCrossClicked");
  EXPECT_EQ(clicks, 1);
  Ad::UnlockCross();
  w.Send("onCrossClicked");
  EXPECT_EQ(clicks, 2);
  // The disable-ads answer frees the lock as well.
  w.Send("AdDisabledMessageHandler", "success");
  w.Send("onCrossClicked");
  EXPECT_EQ(clicks, 3);
  Ad::EnableCross(false);
  w.Send("onCrossClicked");
  w.Send("onCrossClicked");
  EXPECT_EQ(clicks, 5);
}

TEST(AdApiTest, DisablingAdsHoldsNewScenesUntilTheAnswerWhateverItSays) {
  events_tests::EventsWorld w;
  w.plugin->autoInterstitialScenes.reset();
  std::vector<bool> answers;
  Ad::FinishDisableAd.SubscribeForever([&](bool ok) {
    answers.push_back(ok);
    EXPECT_TRUE(Ad::disablingAdsIsInProgress) << "cleared after the event";
  });
  Ad::Banner::DisableAd();
  EXPECT_TRUE(Ad::disablingAdsIsInProgress);
  EXPECT_EQ(w.NativeCalls("disableAd"), 1);
  w.Go("A");
  w.Go("B");
  EXPECT_EQ(w.NativeCalls("newScene"), 0);
  w.Send("AdDisabledMessageHandler", "failed");
  EXPECT_FALSE(Ad::disablingAdsIsInProgress);
  w.Go("A");
  EXPECT_EQ(w.NativeCalls("newScene"), 1);
  EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST(AdApiTest, BannerSizeOfZeroIsAskedOnceMore) {
  events_tests::EventsWorld w;
  w.statics.native->ClearCalls();
  w.statics.native->SetResult("getBannerWidth", engine::NativeResult{std::int32_t{728}});
  EXPECT_EQ(Ad::Banner::GetBannerWidth(), 728);
  EXPECT_EQ(w.NativeCalls("getBannerWidth"), 1);
  w.statics.native->SetResult("getBannerWidth", engine::NativeResult{std::int32_t{0}});
  EXPECT_EQ(Ad::Banner::GetBannerWidth(), 0);
  // One call for 728, then two for the zero. A second zero is accepted as the answer, so the
  // repeat does not loop.
  EXPECT_EQ(w.NativeCalls("getBannerWidth"), 3);
}

TEST(AdApiTest, DeferredCrossWaitsForTheObjectName) {
  // Declared first so that the statics are reset before the world exists and again after it is
  // gone.
  events_tests::EventsStatics statics;
  events_tests::LogCapture log;
  testing_support::World world(testing_support::World::HeadlessOptions(1.0 / 64));
  engine::Component* host = nullptr;
  events::VeltoEvents* plugin = nullptr;
  world.Load([&] { host = &engine::Node::Create("Host").AddComponent<engine::Component>(); });
  host->StartCoroutine(Ad::EnableCrossDeferred());
  world.Step(3);
  EXPECT_TRUE(statics.native->Calls().empty());
  // The coroutine runs on this component, so the node has to survive the next Load for the wait to
  // go on.
  engine::Node::DontDestroyOnLoad(&host->node());
  world.Load([&] {
    plugin = &engine::Node::Create("Events").AddComponent<events::VeltoEvents>();
    plugin->DebugMode = true;
  });
  world.Step(4);
  EXPECT_EQ(statics.Methods().front(), "addAdListener");
  int enableCross = 0;
  for (const auto& m : statics.Methods()) enableCross += m == "enableCross";
  EXPECT_EQ(enableCross, 1);
  EXPECT_TRUE(log.Has("VeltoEvents: Enable cross from coroutine"));
}

}  // namespace
