#pragma once
// The Android member: every event is a static method call on the native class
// "com.qtx.analytics.EventGenerator" through the engine's native-class seam, followed by its debug
// line. The class handle is empty until StartApp, which looks it up anew each time (a failed look-up
// keeps the old handle); without a handle only the debug lines are written. A failing call is logged
// as an exception and the next call still goes out. Main thread.
#include <memory>
#include <utility>

#include "analytics/debug_line_bridge.h"
#include "analytics/omnistat_logger.h"
#include "engine/native/native_class.h"

namespace Omnistat {

class AndroidBridge : public DebugLineBridge {
 public:
  static constexpr const char* kClassName = "com.qtx.analytics.EventGenerator";

  AndroidBridge() : AndroidBridge("Call Android. ") {}

  void StartApp() override;
  void StartScene(std::int32_t sceneID, const std::string& sceneName) override;
  void ButtonClick(const std::string& buttonName) override;
  void GameOver(const std::string& mode) override;
  void LootAppend(const std::string& name, std::int32_t volume) override;
  void LootConsume(const std::string& name, std::int32_t volume, const std::string& target) override;
  void StartLevel(const std::string& name, const std::string& mode) override;
  void LevelWin(const std::string& name, const std::string& mode) override;
  void LevelLose(const std::string& name, const std::string& mode) override;
  void InappShopButtonClick() override;
  void InappItemButtonClick(const std::string& name, const std::string& inappItemID) override;
  void InappPurchaseCompleted(const std::string& inappItemID) override;
  void InappPurchaseFailed(const std::string& inappItemID) override;
  void InappPurchaseCancelled(const std::string& inappItemID) override;
  void InappPurchaseRefunded(const std::string& inappItemID) override;
  void InappPurchaseRestored(bool result) override;
  void LogEvent(const std::string& logEventName) override;
  void LogEvent(const std::string& logEventName, const EventData& data) override;
  void LogTimedEvent(const std::string& timedEventName) override;
  void LogTimedEvent(const std::string& timedEventName, const EventData& data) override;
  void EndTimedEvent(const std::string& timedEventName) override;
  void SetCustomData(const EventData& data) override;

  bool HasClassHandle() const { return static_cast<bool>(eventGenerator_); }

 protected:
  explicit AndroidBridge(std::string prefix) : DebugLineBridge(std::move(prefix)) {}

 private:
  template <typename... Args>
  void Call(const char* method, Args&&... args) const {
    if (!eventGenerator_) return;
    try {
      eventGenerator_->CallStatic(method, std::forward<Args>(args)...);
    } catch (const std::exception& error) {
      Logger().LogException(error);
    }
  }

  std::shared_ptr<engine::NativeClass> eventGenerator_;
};

}  // namespace Omnistat
