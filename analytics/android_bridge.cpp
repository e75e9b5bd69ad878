/*
 * Turns each analytics operation into a static call on the native event class and then hands the
 * same arguments to DebugLineBridge for the log. StartApp has to run first, because it fetches the
 * class handle that Call needs; without a handle Call returns at once and only the debug half
 * happens. Call catches std::exception, so a failing native method does not keep the debug line
 * from being written. Operations not overridden here, such as PauseApp and the two revenue calls,
 * make no native call and only write the inherited line.
 */
#include "analytics/android_bridge.h"

namespace Omnistat {

void AndroidBridge::StartApp() {
  if (auto handle = engine::NativeClass::Find(kClassName)) {
    // Moved in only after a successful look-up, so events keep a usable handle if a later StartApp
    // finds nothing.
    eventGenerator_ = std::move(handle);
  } else {
    Logger().LogException(std::string("native class ") + kClassName + " is not available");
  }
  // The qualified name bypasses virtual dispatch; a plain StartApp() would call this override
  // again without end. The same holds for the base calls below.
  DebugLineBridge::StartApp();
}

void AndroidBridge::StartScene(std::int32_t sceneID, const std::string& sceneName) {
  // Method names are looked up as text at run time, so a misspelt one compiles and shows up only
  // as a logged exception.
  Call("generateStartSceneEvent", sceneID, sceneName);
  DebugLineBridge::StartScene(sceneID, sceneName);
}

void AndroidBridge::ButtonClick(const std::string& buttonName) {
  Call("generateButtonClickEvent", buttonName);
  DebugLineBridge::ButtonClick(buttonName);
}

void AndroidBridge::GameOver(const std::string& mode) {
  Call("generateGameOverEvent", mode);
  DebugLineBridge::GameOver(mode);
}

void AndroidBridge::LootAppend(const std::string& name, std::int32_t volume) {
  Call("generateLootAppendEvent", name, volume);
  DebugLineBridge::LootAppend(name, volume);
}

void AndroidBridge::LootConsume(const std::string& name, std::int32_t volume, const std::string& target) {
  // The native method takes the target before the volume.
  Call("generateLootConsumeEvent", name, target, volume);
  // The base keeps the C++ order, volume before target.
  DebugLineBridge::LootConsume(name, volume, target);
}

void AndroidBridge::StartLevel(const std::string& name, const std::string& mode) {
  Call("generateStartLevelEvent", name, mode);
  DebugLineBridge::StartLevel(name, mode);
}

void AndroidBridge::LevelWin(const std::string& name, const std::string& mode) {
  // The native name puts Win before Level, unlike generateLevelLoseEvent below; the strings follow
  // the native class, not this one.
  Call("generateWinLevelEvent", name, mode);
  DebugLineBridge::LevelWin(name, mode);
}

void AndroidBridge::LevelLose(const std::string& name, const std::string& mode) {
  Call("generateLevelLoseEvent", name, mode);
  DebugLineBridge::LevelLose(name, mode);
}

void AndroidBridge::InappShopButtonClick() {
  Call("generateInAppShopButtonClickEvent");
  DebugLineBridge::InappShopButtonClick();
}

void AndroidBridge::InappItemButtonClick(const std::string& name, const std::string& inappItemID) {
  Call("generateInAppItemButtonClickEvent", name, inappItemID);
  DebugLineBridge::InappItemButtonClick(name, inappItemID);
}

void AndroidBridge::InappPurchaseCompleted(const std::string& inappItemID) {
  Call("generateInAppPurchaseCompletedEvent", inappItemID);
  DebugLineBridge::InappPurchaseCompleted(inappItemID);
}

void AndroidBridge::InappPurchaseFailed(const std::string& inappItemID) {
  Call("generateInAppPurchaseFailedEvent", inappItemID);
  DebugLineBridge::InappPurchaseFailed(inappItemID);
}

void AndroidBridge::InappPurchaseCancelled(const std::string& inappItemID) {
  // Spelt with one l on the native side, while the C++ method has two.
  Call("generateInAppPurchaseCanceledEvent", inappItemID);
  DebugLineBridge::InappPurchaseCancelled(inappItemID);
}

void AndroidBridge::InappPurchaseRefunded(const std::string& inappItemID) {
  Call("generateInAppPurchaseRefundedEvent", inappItemID);
  DebugLineBridge::InappPurchaseRefunded(inappItemID);
}

void AndroidBridge::InappPurchaseRestored(bool result) {
  Call("generateInAppPurchaseRestoredEvent", result);
  DebugLineBridge::InappPurchaseRestored(result);
}

void AndroidBridge::LogEvent(const std::string& logEventName) {
  Call("generateLogEvent", logEventName);
  DebugLineBridge::LogEvent(logEventName);
}

void AndroidBridge::LogEvent(const std::string& logEventName, const EventData& data) {
  // Shares its native name with the overload above; the extra map argument is what tells the two
  // calls apart.
  Call("generateLogEvent", logEventName, data.Entries());
  DebugLineBridge::LogEvent(logEventName, data);
}

void AndroidBridge::LogTimedEvent(const std::string& timedEventName) {
  Call("generateLogTimedEvent", timedEventName);
  DebugLineBridge::LogTimedEvent(timedEventName);
}

void AndroidBridge::LogTimedEvent(const std::string& timedEventName, const EventData& data) {
  Call("generateLogTimedEvent", timedEventName, data.Entries());
  DebugLineBridge::LogTimedEvent(timedEventName, data);
}

void AndroidBridge::EndTimedEvent(const std::string& timedEventName) {
  Call("generateEndTimedEvent", timedEventName);
  DebugLineBridge::EndTimedEvent(timedEventName);
}

void AndroidBridge::SetCustomData(const EventData& data) {
  Call("generateSetCustomData", data.Entries());
  DebugLineBridge::SetCustomData(data);
}

}  // namespace Omnistat
