/*
 * Plays promo adverts through the same native calls the app makes and judges the outcome by
 * rendered pixels, recorded messages and the overlay object. The fixture writes its promo set
 * before the app starts, then registers listeners and steps a frame so that their first messages
 * arrive. A typical test calls the service, steps frames or seconds, acts by tap or key, and then
 * looks at the log. Settings outlive a restart but listeners do not, so tests that restart call
 * Listen again. The last tests parse manifests or call the native class without this fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/device.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/paths.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/key.h"
#include "engine/ui/button.h"
#include "engine/ui/modal_windows.h"
#include "engine/ui/sprite_cache.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/widget.h"
#include "native/native_fixture.h"
#include "native/promo_catalog.h"
#include "native/promo_overlay.h"
#include "shell/back_button.h"

namespace native_test {
namespace {

using native::PromoOverlay;

class HouseAdsTest : public NativeFixture {
 protected:
  void SetUp() override {
    WritePromoSet();
    StartApp();
    Listen("interstitial");
    Listen("rewardedVideo");
    Listen("banner");
    world->Step();
  }
  // Borrowed from the service and null while no promo is on show, so it is looked up afresh rather
  // than kept over a step.
  PromoOverlay* Overlay() const { return service->ads().overlay(); }
  // Needs an overlay on show, since the pointer is followed unchecked.
  void TapClose() { world->Tap(Overlay()->closeButton()->node()); }
};

TEST_F(HouseAdsTest, InterstitialIsDrawnAtOnceAndClosesByItsButtonOnlyAfterItsViewTime) {
  EXPECT_EQ(log->Ads("interstitial", "ready") + log->Ads("rewardedVideo", "ready") + log->Ads("banner", "ready"), 3u);
  ASSERT_TRUE(Call<bool>("isInterstitialReady"));
  EXPECT_FALSE(IsRed(Center()));

  // The app stops its time while an advert shows; the promo's clock must not stop with it.
  engine::Time::timeScale = 0;
  Call("showInterstitial");
  world->Step();
  EXPECT_TRUE(IsRed(Center())) << "drawn in the first frame after the call";
  EXPECT_EQ(log->Ads("interstitial", "imp"), 1u);
  EXPECT_FALSE(Call<bool>("isInterstitialReady"));

  TapClose();  // too early: the view time is 3 s
  world->StepSeconds(1);
  ASSERT_NE(Overlay(), nullptr);
  EXPECT_FALSE(Overlay()->closeAvailable());
  EXPECT_EQ(log->Ads("interstitial", "click"), 0u) << "an early tap on the close button is not a click on the promo";
  // 1 s and 2.1 s make 3.1 s, just past the 3 s view time, although the scaled time has stood
  // still throughout.
  world->StepSeconds(2.1);
  EXPECT_TRUE(Overlay()->closeAvailable());
  TapClose();
  world->Step(2);
  EXPECT_EQ(Overlay(), nullptr);
  EXPECT_FALSE(IsRed(Center()));
  EXPECT_EQ(log->Ads("interstitial", "closed"), 1u);
  // About 3.1 s have been stepped since the promo opened, so a value of at most 1 fits a count
  // that starts at the close, not at the opening.
  EXPECT_LE(Call<std::int32_t>("timeAfterInterstitial"), 1);
  // timeScale is static, so the zero set above would otherwise outlast this test body.
  engine::Time::timeScale = 1;
}

TEST_F(HouseAdsTest, OverlayTakesThePointerFromTheSceneBelow) {
  engine::Node& under = engine::Node::Create("ConsoleButton");
  under.localPosition = {40, 40};  // a corner the picture does not cover
  under.AddComponent<engine::Widget>().SetSize(40, 40);
  int clicks = 0;
  under.AddComponent<engine::Button>().onClick.SubscribeForever([&] { ++clicks; });
  world->Step();
  world->Tap(under);
  // Proves that the tap hits the button. Without it, an unchanged count under the overlay could
  // just mean that the tap missed.
  ASSERT_EQ(clicks, 1);
  Call("showInterstitial");
  world->Step();
  world->Tap(under);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(log->Ads("interstitial", "click"), 0u) << "a tap on the backdrop is not a click on the promo";
  world->PressKey(engine::Key::Escape);
  world->Step();
  world->Tap(under);
  EXPECT_EQ(clicks, 2);
}

TEST_F(HouseAdsTest, BackKeyClosesThroughTheBackStackAndTheStackIsLeftAsItWas) {
  ASSERT_EQ(shell::BackButton::ActionCount(), 1u);  // the console's quit action
  Call("showInterstitial");
  world->Step();
  // The promo puts its own action on top of the quit action, and Escape must use up that one
  // alone.
  EXPECT_EQ(shell::BackButton::ActionCount(), 2u);
  world->PressKey(engine::Key::Escape);  // before the view time: the back key always closes
  world->Step();
  EXPECT_EQ(Overlay(), nullptr);
  EXPECT_EQ(log->Ads("interstitial", "closed"), 1u);
  EXPECT_EQ(shell::BackButton::ActionCount(), 1u);
  EXPECT_FALSE(world->engine().QuitRequested()) << "the back key closed the promo, not the app";
}

// An interstitial asked for while another window is open (the first start's consent) is never
// drawn under it: it opens once that window is answered.
TEST_F(HouseAdsTest, AnInterstitialWaitsForTheOpenWindow) {
  // The open-window state is static. A destructor clears it even when an ASSERT leaves the test
  // early.
  struct Closing {
    ~Closing() { engine::ModalWindows::Reset(); }
  } closing;
  engine::ModalWindows::Opened();
  Call("showInterstitial");
  world->Step(5);
  EXPECT_EQ(Overlay(), nullptr);
  EXPECT_EQ(log->Ads("interstitial", "imp"), 0u);
  engine::ModalWindows::Closed();
  // showInterstitial is not called again: the request made while the window was open is held and
  // carried out now.
  world->Step(2);
  ASSERT_NE(Overlay(), nullptr);
  EXPECT_EQ(log->Ads("interstitial", "imp"), 1u);
}

TEST_F(HouseAdsTest, BackKeyClosesWithoutAStackAndAfterTheMenuSceneRestartsTheStack) {
  // Two interstitials follow each other here, and the default delay of 60 s would stand between
  // them.
  Call<bool>("setInterstitialDelay", std::int32_t{0});
  // Starts one position before the menu scene, so no BackButton component exists until the console
  // is loaded further down.
  world->LoadList({{"Boot", [] {}},
                   {"Launch", [] {}},
                   {"Console", [] { engine::Node::Create("BackButton").AddComponent<shell::BackButton>(); }}},
                  shell::BackButton::menuScene - 1);
  shell::BackButton::Forget();  // as before the console first loads
  Call("showInterstitial");
  world->Step();
  world->PressKey(engine::Key::Escape);
  EXPECT_EQ(Overlay(), nullptr);

  // Shown from the launch scene, kept over the load of the console, whose stack starts afresh.
  Call("showInterstitial");
  world->Step();
  ASSERT_NE(Overlay(), nullptr);
  engine::SceneManager::LoadScene(shell::BackButton::menuScene);
  world->Step(2);
  ASSERT_NE(Overlay(), nullptr) << "survives the scene load";
  EXPECT_TRUE(IsRed(Center()));
  // The fresh stack holds the console's quit action and the promo's, so the overlay has to add its
  // action again after the load. With a count of 1, Escape would reach the quit action.
  EXPECT_EQ(shell::BackButton::ActionCount(), 2u);
  world->PressKey(engine::Key::Escape);
  world->Step();
  EXPECT_EQ(Overlay(), nullptr);
  EXPECT_FALSE(world->engine().QuitRequested());
}

TEST_F(HouseAdsTest, DelayBetweenInterstitialsIsHonouredAndKeptAcrossARestart) {
  EXPECT_EQ(Call<std::int32_t>("getCurrentInterstitialDelay"), 60);
  // Before the first interstitial the largest int32 stands for "never", which is longer than any
  // delay that can be set.
  EXPECT_EQ(Call<std::int32_t>("timeAfterInterstitial"), std::numeric_limits<std::int32_t>::max());
  EXPECT_FALSE(Call<bool>("setInterstitialDelay", std::int32_t{-1}));
  ASSERT_TRUE(Call<bool>("setInterstitialDelay", std::int32_t{4}));

  Call("showInterstitial");
  world->Step();
  world->PressKey(engine::Key::Escape);
  ASSERT_EQ(Overlay(), nullptr);

  // 3.5 s is still short of the 4 s delay.
  world->StepSeconds(3.5);
  EXPECT_FALSE(Call<bool>("isInterstitialReady"));
  Call("newScene");  // an automatic interstitial is held to the delay as well
  world->Step();
  EXPECT_EQ(Overlay(), nullptr);
  EXPECT_EQ(log->Ads("interstitial", "imp"), 1u);

  // The same settings file is opened again, so both the delay and the time of the last
  // interstitial have to come from it.
  Restart();
  Listen("interstitial");
  EXPECT_EQ(Call<std::int32_t>("getCurrentInterstitialDelay"), 4);
  EXPECT_FALSE(Call<bool>("isInterstitialReady")) << "the last interstitial was moments ago";
  // 4.5 s exceeds the 4 s delay by itself, so the result does not depend on how much of the
  // earlier wait was counted.
  world->StepSeconds(4.5);
  EXPECT_TRUE(Call<bool>("isInterstitialReady"));
  Call("newScene");
  world->Step();
  EXPECT_NE(Overlay(), nullptr);
}

TEST_F(HouseAdsTest, DisabledAdsAreAnsweredAndStayDisabledAcrossARestart) {
  Call("setBannerVisible", true);
  world->Step();
  ASSERT_NE(service->ads().banner(), nullptr);
  // The banner picture is 90 units high and y is counted from the bottom edge, so 45 is the middle
  // of the strip.
  const engine::Vec2 bannerSpot{Center().x, 45};
  const engine::Rgba8 c = world->PixelAt(bannerSpot);
  EXPECT_TRUE(c.g > 200 && c.r < 60) << "the banner strip sits on the bottom edge";
  // The service reports window pixels, while the artwork is 728 canvas units wide. At a scale of
  // 0.5, for instance, the answer would be 364.
  EXPECT_EQ(Call<std::int32_t>("getBannerWidth"), static_cast<int>(std::lround(728 * engine::UiCanvas::Scale())));

  // The answer comes as a message to the named object and handler. Disabling also has to remove
  // the banner that is already on show.
  Call("disableAd", "VeltoEvents", "AdDisabledMessageHandler");
  world->Step();
  EXPECT_EQ(log->Count("AdDisabledMessageHandler", "success"), 1u);
  EXPECT_TRUE(Call<bool>("isAdDisabled"));
  EXPECT_EQ(service->ads().banner(), nullptr);

  Restart();
  Listen("interstitial");
  EXPECT_TRUE(Call<bool>("isAdDisabled"));
  Call("showInterstitial");
  world->Step();
  EXPECT_EQ(Overlay(), nullptr);

  // Enabling takes effect in the running session: the next call shows a promo without another
  // restart.
  Call("enableAd", "VeltoEvents", "AdEnabledMessageHandler");
  world->Step();
  EXPECT_EQ(log->Count("AdEnabledMessageHandler", "success"), 1u);
  Call("showInterstitial");
  world->Step();
  EXPECT_NE(Overlay(), nullptr);
}

TEST_F(HouseAdsTest, RewardIsPaidOnlyForAPromoWatchedToItsViewTime) {
  Call("showRewardedVideo");
  world->Step();
  world->PressKey(engine::Key::Escape);  // left early
  world->Step();
  // The promo was left after about a frame of its 2 s view time, so it reports its close but pays
  // nothing.
  EXPECT_EQ(log->Ads("rewardedVideo", "success"), 0u);
  EXPECT_EQ(log->Ads("rewardedVideo", "closed"), 1u);

  Call("showRewardedVideo");
  world->Step();
  EXPECT_EQ(world->PixelAt(Center()).b > 200, true);
  world->StepSeconds(2.1);
  TapClose();
  world->Step();
  // The search is in the raw message text, so it relies on JSON written without a space after the
  // colon.
  ASSERT_EQ(log->Count("onAdEvent", R"("reward":25)"), 1u);
  // The reward comes before the close, as an ad library sends them.
  EXPECT_NE(log->messages[log->messages.size() - 2].text.find("success"), std::string::npos);
  EXPECT_NE(log->messages.back().text.find("closed"), std::string::npos);
}

TEST_F(HouseAdsTest, PictureClickReportsAClickAndTexturesAreReleasedAfterClose) {
  // The opener becomes the shell command that does nothing and succeeds, so the tap starts no
  // browser.
  engine::Device::SetUrlOpener("true");
  Call("showInterstitial");
  world->Step();
  world->Tap(Overlay()->picture()->node());
  EXPECT_EQ(log->Ads("interstitial", "click"), 1u);
  // A click leaves the promo open, so it still has to be closed before its textures can be
  // released.
  ASSERT_NE(Overlay(), nullptr);
  world->PressKey(engine::Key::Escape);
  world->Step(3);

  // Released: showing the same promo again has to rasterise its artwork again.
  Call<bool>("setInterstitialDelay", std::int32_t{0});
  // Red is the sole interstitial in the set, so the second showing needs the same picture. A
  // sprite still in the cache would leave this counter unchanged.
  const long before = engine::SpriteCache::RasterisationCount();
  Call("showInterstitial");
  world->Step();
  EXPECT_GT(engine::SpriteCache::RasterisationCount(), before);
}

using HouseAdsWithoutContentTest = NativeFixture;

TEST_F(HouseAdsWithoutContentTest, NothingShowsAndLoadingFails) {
  // No promo set is written first, so the app starts with no manifest to read. Calls must still
  // return normally and report failure through the listener.
  StartApp();
  Listen("interstitial");
  EXPECT_TRUE(Call<bool>("setInterstitialListener", "VeltoEvents"));
  EXPECT_FALSE(Call<bool>("isInterstitialReady"));
  Call("showInterstitial");
  Call("setBannerVisible", true);
  world->Step(2);
  EXPECT_EQ(service->ads().overlay(), nullptr);
  EXPECT_EQ(service->ads().banner(), nullptr);
  EXPECT_EQ(log->Count("onInterstitialFailed"), 2u);
  EXPECT_EQ(log->Count("onAdEvent"), 0u);
  EXPECT_EQ(Call<std::int32_t>("getBannerWidth"), 0);
}

TEST(HouseAdsContentTest, ManifestEntriesThatCannotBeShownSafelyAreSkipped) {
  testing_support::TempArtwork art;
  // The picture has to exist under the name the entries use, because an entry whose image is
  // missing is itself skipped.
  art.AddSvg("Promo", "Ok", "#ff0000");
  struct Case {
    // The script link needs the j delimiter: its text contains a closing bracket followed by a
    // quote, which would end a plain raw string.
    const char* entry;
    bool kept;
  } cases[] = {
      {R"({"kind": "interstitial", "image": "Ok", "link": "https://a.example/x", "minViewSeconds": 3})", true},
      {R"({"kind": "popup", "image": "Ok", "link": "https://a.example/x"})", false},
      {R"({"kind": "interstitial", "image": "Ok", "link": "http://a.example/x"})", false},
      {R"j({"kind": "interstitial", "image": "Ok", "link": "javascript:alert(1)"})j", false},
      {R"({"kind": "interstitial", "image": "../Promo/Ok", "link": "https://a.example/x"})", false},
      {R"({"kind": "interstitial", "image": "Missing", "link": "https://a.example/x"})", false},
      {R"({"kind": "interstitial", "image": "Ok", "link": "https://a.example/x", "minViewSeconds": 61})", false},
      {R"({"kind": "interstitial", "image": "Ok", "link": "https://a.example/x", "minViewSeconds": "3"})", false},
      {R"({"kind": "rewarded", "image": "Ok", "link": "https://a.example/x", "reward": 2.5})", false},
      {R"({"kind": "rewarded", "image": "Ok", "link": "https://a.example/x", "reward": 1e12})", false},
      {R"({"kind": "rewarded", "image": "Ok", "link": "https://a.example/x", "reward": 7})", true},
  };
  // Each entry is parsed as the sole one in its manifest, so an empty catalogue means that this
  // very entry was skipped.
  for (const auto& c : cases) {
    auto catalog = native::PromoCatalog::Parse(std::string(R"({"promos": [)") + c.entry + "]}");
    EXPECT_EQ(!catalog.empty(), c.kept) << c.entry;
  }
  // Text that is not JSON gives an empty catalogue, not an exception.
  EXPECT_TRUE(native::PromoCatalog::Parse("{not json").empty());
}

TEST(HouseAdsContentTest, ShippedHouseSetLoadsWhole) {
  const std::string before = engine::Paths::DataPath();
  engine::Paths::SetDataPath(std::string(TWINDECK_SOURCE_DIR) + "/resources");
  auto catalog = native::PromoCatalog::Load();
  // The data path is process-wide, so it is put back before the checks, where a failed ASSERT
  // could leave the test early.
  engine::Paths::SetDataPath(before);
  EXPECT_TRUE(catalog.Has(native::PromoKind::Interstitial));
  EXPECT_TRUE(catalog.Has(native::PromoKind::Rewarded));
  EXPECT_TRUE(catalog.Has(native::PromoKind::Banner));
  // Next moves on with each call, so two calls in a row must give different pictures; this needs
  // at least two interstitials in the shipped set.
  const auto first = catalog.Next(native::PromoKind::Interstitial);
  const auto second = catalog.Next(native::PromoKind::Interstitial);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->image, second->image) << "the interstitials take turns";
}

TEST(EventServiceContractTest, UnknownMethodsWrongArgumentsAndOtherThreadsAreRefused) {
  testing_support::World world;
  world.Load([] {});
  auto service = native::EventService::Register();
  auto cls = engine::NativeClass::Find(native::EventService::kClassName);
  ASSERT_TRUE(cls);
  EXPECT_THROW(cls->CallStatic("showBanner"), engine::NativeCallError);
  // The delay must be an int32; text holding a number is not converted. The later call with int32
  // 60 is accepted, so the type alone makes the difference.
  EXPECT_THROW(cls->CallStatic<bool>("setInterstitialDelay", "60"), engine::NativeCallError);
  EXPECT_THROW(cls->CallStatic<bool>("addAdListener", "VeltoEvents"), engine::NativeCallError);
  EXPECT_THROW(cls->CallStatic("share", "vk", "url"), engine::NativeCallError);
  EXPECT_TRUE(cls->CallStatic<bool>("setInterstitialDelay", std::int32_t{60}));
  bool threw = false;
  // The exception is caught inside the thread, since one that leaves a thread function ends the
  // process. The join lets threw be read without a race.
  std::thread([&] {
    try {
      cls->CallStatic<bool>("isAdDisabled");
    } catch (const engine::NativeCallError&) {
      threw = true;
    }
  }).join();
  EXPECT_TRUE(threw);
  // The class is registered by name for the whole process, so the name is freed for the next test.
  engine::NativeClass::Unregister(native::EventService::kClassName);
}

}  // namespace
}  // namespace native_test
