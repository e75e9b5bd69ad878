#pragma once
// The desktop services as the app runs them: a real offscreen window on a fixed clock, the
// service registered under its native class name, a settings file that outlives a restart, and
// a "VeltoEvents" object that records every native message it receives. Calls go through the
// native-class seam, exactly as the events bridge makes them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/native/native_class.h"
#include "native/event_service.h"
#include "support/ui_world.h"

namespace native_test {

struct Message {
  std::string method;
  std::string text;
};

class MessageLog : public engine::Component {
 public:
  std::vector<Message> messages;
  void Awake() override;
  // Messages of `method` (all of them when empty) whose text contains `part`.
  std::size_t Count(const std::string& method, const std::string& part = {}) const;
  // onAdEvent messages of that banner type and event.
  std::size_t Ads(const std::string& bannerType, const std::string& event) const;
  // JSON messages of `method` whose member `key` is `value` (and `key2` is `value2` when given).
  std::size_t Json(const std::string& method, const std::string& key, const std::string& value,
                   const std::string& key2 = {}, const std::string& value2 = {}) const;
};

class NativeFixture : public ::testing::Test {
 protected:
  NativeFixture();
  ~NativeFixture() override;

  // Opens the settings file and a window, loads the console stand-in (build position 1, which
  // starts the back-button stack) and registers a fresh service.
  void StartApp(bool withBackStack = true);
  void StopApp();
  void Restart() {
    StopApp();
    StartApp();
  }

  template <typename R = void, typename... Args>
  R Call(const std::string& method, Args&&... args) {
    return engine::NativeClass::Find(native::EventService::kClassName)
        ->CallStatic<R>(method, std::forward<Args>(args)...);
  }
  void Listen(const std::string& group) { Call<bool>("addAdListener", "VeltoEvents", group); }

  // Writes <data>/<folder>/<name> with `text`.
  void WriteData(const std::string& path, const std::string& text);
  // A solid-colour promo set: interstitial "Red" (3 s), rewarded "Blue" (2 s, reward 25), banner "Green".
  void WritePromoSet();
  void WritePolicy(const std::string& privacyUrl = "https://example.org/privacy");
  bool StepUntil(const std::function<bool()>& done) { return world->StepUntil(done); }

  bool IsRed(engine::Vec2 at);
  engine::Vec2 Center() const;

  std::unique_ptr<testing_support::TempArtwork> data;
  std::string storePath;
  std::unique_ptr<testing_support::UiWorld> world;
  std::shared_ptr<native::EventService> service;
  MessageLog* log = nullptr;
};

}  // namespace native_test
