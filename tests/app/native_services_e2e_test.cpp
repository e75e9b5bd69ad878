// The desktop services under the real events plugin: VeltoEvents starts in the bootstrap scene,
// its Linux bridge calls the registered "com.qtx.events.Event", and what the services answer comes
// back as the plugin's own events. A small window, a fixed clock and a data folder with the shipped
// configuration, a solid-colour promo set and the policy texts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/device.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/key.h"
#include "engine/native/native_class.h"
#include "engine/native/native_messages.h"
#include "engine/store/settings_store.h"
#include "engine/ui/button.h"
#include "engine/ui/localization.h"
#include "engine/ui/ui_canvas.h"
#include "events/ad.h"
#include "events/linux_bridge.h"
#include "events/native_bridge.h"
#include "events/policy.h"
#include "events/sharing.h"
#include "events/velto_events.h"
#include "framework/velto_parse_json_config.h"
#include "native/consent.h"
#include "native/consent_window.h"
#include "native/event_service.h"
#include "native/promo_overlay.h"
#include "native/share_confirm.h"
#include "shell/back_button.h"
#include "support/ui_world.h"
#include "support/velto_config_files.h"

namespace {

// Creates the parent folders first. The unnamed stream is closed at the end of its statement, so
// the file is complete before the caller goes on to use it.
void Write(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << text;
}

class NativeServicesEndToEnd : public ::testing::Test {
 protected:
  // State kept in statics is cleared first, as an earlier test may have left some. The
  // configuration, promo manifest, texts and policy links are written before any scene is loaded,
  // because the plugin reads its configuration in the first steps.
  NativeServicesEndToEnd() {
    framework::VeltoParseJsonConfig::ResetState();
    events::VeltoEvents::ResetStatics();
    engine::NativeMessages::Clear();
    engine::SettingsStore::DeleteAll();
    engine::Localization::Reset();
    shell::BackButton::Forget();
    testing_support::CopyVeltoConfig(art.path());
    art.AddSvg("Promo", "Red", "#ff0000", 1000, 560);
    art.AddSvg("Promo", "PromoClose", "#ffffff");
    Write(
        art.path() + "/Promo/manifest.json",
        R"({"promos": [{"kind": "interstitial", "image": "Red", "link": "https://example.org/", "minViewSeconds": 1}]})");
    Write(art.path() + "/Localization/EN.json",
          R"({"consent.baseText": "Base policy.", "consent.registerText": "Register policy."})");
    Write(art.path() + "/Policy/links.json", R"({"privacy": "https://example.org/privacy"})");

    // Bridge and service have to be in place before the first step: VeltoEvents starts in the
    // bootstrap scene and reaches the service through the bridge.
    events::NativeBridge::SetImplementation(std::make_unique<events::LinuxBridge>());
    service = native::EventService::Register();
    // Three small scenes take the place of the real ones: the first holds only the plugin, the
    // second is empty and the third has just the back button.
    world.LoadList({{"SceneCustomCode",
                     [] { engine::Node::Create("Events").AddComponent<events::VeltoEvents>().AutoPause = true; }},
                    {"Launch", [] {}},
                    {"Console", [] { engine::Node::Create("BackButton").AddComponent<shell::BackButton>(); }}});
    world.Step(3);  // the configuration is read and the plugin starts
    engine::SceneManager::LoadScene(shell::BackButton::menuScene);
    world.Step(2);
  }
  // This body runs while the world still lives, so the registered class and the bridge are taken
  // away before the world and its nodes are destroyed. The URL opener is reset because it is set
  // for the whole process.
  ~NativeServicesEndToEnd() override {
    engine::NativeClass::Unregister(native::EventService::kClassName);
    events::NativeBridge::SetImplementation(nullptr);
    events::VeltoEvents::ResetStatics();
    framework::VeltoParseJsonConfig::ResetState();
    engine::SettingsStore::DeleteAll();
    engine::Device::SetUrlOpener("");
    shell::BackButton::Forget();
  }

  // The limits leave room for slight colour differences in drawing; the promo's own fill is
  // #ff0000, or 255, 0, 0.
  bool CentreIsRed() {
    const engine::Rgba8 c = world.PixelAt(engine::UiCanvas::Size() * 0.5f);
    return c.r > 200 && c.g < 60 && c.b < 60;
  }

  testing_support::TempArtwork art;
  // Declared after art, so it is destroyed first and the artwork folder outlasts the world that
  // uses it.
  testing_support::UiWorld world{[] {
    auto options = testing_support::World::HeadlessOptions();
    options.windowWidth = 640;
    options.windowHeight = 360;
    return options;
  }()};
  std::shared_ptr<native::EventService> service;
};

TEST_F(NativeServicesEndToEnd, InterstitialShowPausesTheAppUntilTheBackKeyClosesIt) {
  ASSERT_TRUE(events::VeltoEvents::isInit);
  int impressions = 0, closed = 0;
  events::Ad::Interstitial::Impression.SubscribeForever([&] { ++impressions; });
  events::Ad::Interstitial::Closed.SubscribeForever([&] { ++closed; });
  EXPECT_EQ(events::Ad::Interstitial::getCurrentInterstitialDelay(), 60);
  world.PressKey(engine::Key::Escape);  // the start-up consent window is dismissed first
  ASSERT_EQ(service->consent().window(), nullptr);

  events::Ad::Interstitial::Show();
  world.Step();
  EXPECT_TRUE(CentreIsRed());
  EXPECT_EQ(impressions, 1);
  EXPECT_EQ(engine::Time::timeScale, 0) << "AutoPause stops time while the promo shows";
  // 1.2 s is past the manifest's minViewSeconds of 1, so the promo may then be closed. With the
  // time scale at 0, a wait on scaled time would not end.
  world.StepSeconds(1.2);  // the view time runs on unscaled time
  ASSERT_NE(service->ads().overlay(), nullptr);
  EXPECT_TRUE(service->ads().overlay()->closeAvailable());
  world.PressKey(engine::Key::Escape);
  world.Step();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(engine::Time::timeScale, 1);
  EXPECT_FALSE(CentreIsRed());
  // Escape was spent on closing the promo and must not also count as a request to quit.
  EXPECT_FALSE(world.engine().QuitRequested());
  EXPECT_FALSE(events::Ad::Interstitial::IsReady()) << "the next one waits for the delay";
}

TEST_F(NativeServicesEndToEnd, ConsentAsksOnceAtStartAndTheDecisionComesBackAsPolicyEvents) {
  // The plugin registered its "policy" listener at start-up, so the window is already up.
  auto* window = service->consent().window();
  // Ends the test before a null window is used. The constructor has already stepped the world, so
  // no further step is needed here.
  ASSERT_NE(window, nullptr);
  std::vector<std::string> accepted;
  events::Policy::Accepted.SubscribeForever([&](const std::string& type) { accepted.push_back(type); });
  world.Tap(window->acceptButton()->node());
  world.Step();
  // One tap answers for both policies, with base reported before register.
  EXPECT_EQ(accepted, (std::vector<std::string>{"base", "register"}));
  EXPECT_EQ(engine::SettingsStore::GetInt(native::Consent::kBaseKey), native::Consent::kAccepted);
  EXPECT_EQ(events::Policy::GetPrivacyUrl(), "https://example.org/privacy");
}

TEST_F(NativeServicesEndToEnd, SharingCompletesOnlyWhenTheBrowserOpened) {
  ASSERT_NE(service->consent().window(), nullptr);
  world.PressKey(engine::Key::Escape);  // the start-up consent window is dismissed first
  ASSERT_EQ(service->consent().window(), nullptr);
  const std::string opener = art.path() + "/opener";
  Write(opener, "#!/bin/sh\nexit 0\n");
  // The stream creates the file without execute permission, and the script has to be run as a
  // program. It exits with 0, which stands for a browser that opened.
  chmod(opener.c_str(), 0700);
  engine::Device::SetUrlOpener(opener);
  int completed = 0, canceled = 0;
  events::Sharing::Completed.SubscribeForever([&] { ++completed; });
  events::Sharing::Canceled.SubscribeForever([&] { ++canceled; });
  EXPECT_EQ(events::Sharing::GetSocialNetworks(), (std::vector<std::string>{"facebook", "vk", "twitter", "email"}));

  // This first share is turned down in the confirm window, so the completed count at the end must
  // come from the second share alone.
  events::Sharing::Share("vk", {{"url", "https://example.org/mix"}});
  world.Step();
  ASSERT_NE(service->sharing().confirm(), nullptr);
  world.Tap(service->sharing().confirm()->cancelButton()->node());
  world.Step();
  EXPECT_EQ(canceled, 1);

  events::Sharing::Share("vk", {{"url", "https://example.org/mix"}});
  world.Step();
  world.Tap(service->sharing().confirm()->shareButton()->node());
  // The opener runs as a process reaped on a worker thread: wait for the answer itself.
  ASSERT_TRUE(world.StepUntil([&] { return completed > 0; }));
  // Two more steps give a repeated event time to arrive, so a count of 1 means exactly once.
  world.Step(2);
  EXPECT_EQ(completed, 1);
}

}  // namespace
