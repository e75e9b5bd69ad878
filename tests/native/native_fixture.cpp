/*
 * Builds, tears down and rebuilds a headless app around the native service, and records the
 * messages the service sends. StartApp opens the settings, creates the world with its scenes, adds
 * the message receiver and registers the service last; StopApp takes these apart again. The
 * temporary data folder belongs to the fixture, not to the app, so the settings and promo files in
 * it survive a restart. The log lives in the world and starts empty each time.
 */
#include "native/native_fixture.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/device.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/json/json_value.h"
#include "engine/native/native_messages.h"
#include "engine/store/settings_store.h"
#include "engine/ui/localization.h"
#include "engine/ui/ui_canvas.h"
#include "shell/back_button.h"

namespace native_test {

void MessageLog::Awake() {
  for (const char* method :
       {"onAdEvent", "onInterstitialLoaded", "onInterstitialFailed", "AdDisabledMessageHandler",
        "AdEnabledMessageHandler", "onPolicyHandler", "onShareHandler", "onInternetConnection", "onCrossClicked"}) {
    // The lambda keeps the bare pointer, which stays valid because it points to a string literal.
    engine::NativeMessages::Register(*this, method, [this, method](const std::string& text) {
      messages.push_back({method, text});
    });
  }
}

std::size_t MessageLog::Count(const std::string& method, const std::string& part) const {
  std::size_t n = 0;
  // An empty part is found at position 0 of any text, so leaving it out counts by method alone.
  for (const auto& m : messages)
    if ((method.empty() || m.method == method) && m.text.find(part) != std::string::npos) ++n;
  return n;
}

std::size_t MessageLog::Json(const std::string& method, const std::string& key, const std::string& value,
                             const std::string& key2, const std::string& value2) const {
  std::size_t n = 0;
  for (const auto& m : messages) {
    engine::JsonValue json;
    // Text that does not parse as JSON is passed over, not treated as a failure.
    if (m.method != method || !engine::JsonValue::Parse(m.text, json)) continue;
    if (json[key].ToText() == value && (key2.empty() || json[key2].ToText() == value2)) ++n;
  }
  return n;
}

std::size_t MessageLog::Ads(const std::string& bannerType, const std::string& event) const {
  return Json("onAdEvent", "bannerType", bannerType, "event", event);
}

NativeFixture::NativeFixture() {
  data = std::make_unique<testing_support::TempArtwork>();
  storePath = data->path() + "/settings.db";
}

NativeFixture::~NativeFixture() {
  // The app is stopped while the data folder still exists, since the settings file lies in it.
  StopApp();
  engine::Device::SetUrlOpener("");
}

void NativeFixture::StartApp(bool withBackStack) {
  engine::SettingsStore::Open(storePath);
  engine::Localization::Reset();  // the tables of this test's data folder
  // The back stack is static, so actions from an earlier app are dropped before the console scene
  // starts a new one.
  shell::BackButton::Forget();
  // A small window keeps the software renderer quick; the layout is the same at any size.
  auto options = testing_support::World::HeadlessOptions();
  options.windowWidth = 640;
  options.windowHeight = 360;
  world = std::make_unique<testing_support::UiWorld>(options);
  world->LoadList({{"Boot", [] {}},
                   {"Launch", [] {}},
                   {"Console",
                    [withBackStack] {
                      if (withBackStack) engine::Node::Create("BackButton").AddComponent<shell::BackButton>();
                    }}},
                  shell::BackButton::menuScene);
  engine::Node& receiver = engine::Node::Create("VeltoEvents");
  // Keeps the receiver, and with it the log pointer, alive when a test loads another scene.
  engine::Node::DontDestroyOnLoad(&receiver);
  log = &receiver.AddComponent<MessageLog>();
  service = native::EventService::Register();
}

void NativeFixture::StopApp() {
  // Makes a second call harmless: the destructor stops the app even if a test has already done so
  // or never started one.
  if (!world) return;
  engine::NativeClass::Unregister(native::EventService::kClassName);
  // The service is let go before the world, which holds the scene its overlay and banner are shown
  // in.
  service.reset();
  world.reset();
  // The log component belonged to the world just destroyed, so the pointer would dangle.
  log = nullptr;
  shell::BackButton::Forget();
  engine::Input::Reset();
  engine::SettingsStore::Close();
}

void NativeFixture::WriteData(const std::string& path, const std::string& text) {
  const auto full = std::filesystem::path(data->path()) / path;
  std::filesystem::create_directories(full.parent_path());
  // The stream is a temporary, so the file is flushed and closed by the end of this statement. An
  // existing file is replaced.
  std::ofstream(full) << text;
}

void NativeFixture::WritePromoSet() {
  // Pure colours let a test tell from one pixel which promo is drawn.
  data->AddSvg("Promo", "Red", "#ff0000", 1000, 560);
  data->AddSvg("Promo", "Blue", "#0000ff", 1000, 560);
  data->AddSvg("Promo", "Green", "#00ff00", 728, 90);
  data->AddSvg("Promo", "PromoClose", "#ffffff", 64, 64);
  WriteData("Promo/manifest.json", R"({"promos": [
    {"kind": "interstitial", "image": "Red", "link": "https://example.org/red", "minViewSeconds": 3},
    {"kind": "rewarded", "image": "Blue", "link": "https://example.org/blue", "minViewSeconds": 2, "reward": 25},
    {"kind": "banner", "image": "Green", "link": "https://example.org/green"}]})");
}

void NativeFixture::WritePolicy(const std::string& privacyUrl) {
  // In a raw string the \n stays as two characters, and the JSON parser turns it into a line
  // break.
  WriteData("Localization/EN.json", R"({"consent.baseText": "Base policy text.\nSecond line.\n",)"
                                    R"( "consent.registerText": "Register policy text."})");
  // The address is inserted as it is, so it must not contain quotes or backslashes.
  WriteData("Policy/links.json", R"({"privacy": ")" + privacyUrl +
                                     R"(", "eula": "https://example.org/eula", "terms": "https://example.org/terms"})");
}

engine::Vec2 NativeFixture::Center() const { return engine::UiCanvas::Size() * 0.5f; }

bool NativeFixture::IsRed(engine::Vec2 at) {
  const engine::Rgba8 c = world->PixelAt(at);
  // The margins allow for small rendering differences: 255, 0, 0 passes, while white fails on its
  // green and blue.
  return c.r > 200 && c.g < 60 && c.b < 60;
}

}  // namespace native_test
