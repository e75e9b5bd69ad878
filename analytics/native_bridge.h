/*
 * Forwards static calls to whichever INativeBridge object currently sits in the slot, so callers
 * need no bridge object of their own. Each forwarding call asks Implementation() afresh: a
 * replacement takes effect from the next call on, and whichever forwarding call comes first
 * creates the default. The info getters at the end stand apart, since they read NativeInfo and
 * answer the same whichever bridge is set. Nothing is checked, queued or locked at this level.
 */
#pragma once
// The static facade over the plugin's bridge member. The member is created on first use (this
// desktop build's LinuxBridge); SetImplementation puts another in its place (tests, other
// platforms). Main thread.
#include <cstdint>
#include <memory>
#include <string>

#include "analytics/i_native_bridge.h"

namespace Omnistat {

class NativeBridge {
 public:
  // The facade keeps ownership. The reference holds only until the next SetImplementation, so ask
  // again instead of storing it.
  static INativeBridge& Implementation();
  // Replaces the member; nullptr goes back to the platform's default on next use.
  static void SetImplementation(std::unique_ptr<INativeBridge> bridge);

  static bool DebugMode() { return Implementation().DebugMode(); }
  // The flag is handed to the current object and not remembered here, so SetImplementation does
  // not carry it over to the new one.
  static void SetDebugMode(bool flag) { Implementation().SetDebugMode(flag); }

  static void StartApp() { Implementation().StartApp(); }
  // The interface has no resume of its own: resuming starts the app again.
  static void ResumeApp() { Implementation().StartApp(); }
  static void PauseApp() { Implementation().PauseApp(); }
  static void StartScene(std::int32_t sceneID, const std::string& sceneName) {
    Implementation().StartScene(sceneID, sceneName);
  }
  static void ButtonClick(const std::string& buttonName) { Implementation().ButtonClick(buttonName); }
  static void GameOver(const std::string& mode) { Implementation().GameOver(mode); }
  static void LootAppend(const std::string& name, std::int32_t volume) { Implementation().LootAppend(name, volume); }
  static void LootConsume(const std::string& name, std::int32_t volume, const std::string& target) {
    Implementation().LootConsume(name, volume, target);
  }
  static void StartLevel(const std::string& name, const std::string& mode) { Implementation().StartLevel(name, mode); }
  static void LevelWin(const std::string& name, const std::string& mode) { Implementation().LevelWin(name, mode); }
  static void LevelLose(const std::string& name, const std::string& mode) { Implementation().LevelLose(name, mode); }
  static void InappShopButtonClick() { Implementation().InappShopButtonClick(); }
  static void InappItemButtonClick(const std::string& name, const std::string& inappItemID) {
    Implementation().InappItemButtonClick(name, inappItemID);
  }
  static void InappPurchaseCompleted(const std::string& id) { Implementation().InappPurchaseCompleted(id); }
  static void InappPurchaseFailed(const std::string& id) { Implementation().InappPurchaseFailed(id); }
  static void InappPurchaseCancelled(const std::string& id) { Implementation().InappPurchaseCancelled(id); }
  static void InappPurchaseRefunded(const std::string& id) { Implementation().InappPurchaseRefunded(id); }
  static void InappPurchaseRestored(bool result) { Implementation().InappPurchaseRestored(result); }
  static void LogEvent(const std::string& name) { Implementation().LogEvent(name); }
  // The forms with and without data stay separate down to the bridge: a call without data is not
  // turned into one with an empty EventData, so a bridge can treat the two differently.
  static void LogEvent(const std::string& name, const EventData& data) { Implementation().LogEvent(name, data); }
  static void LogTimedEvent(const std::string& name) { Implementation().LogTimedEvent(name); }
  static void LogTimedEvent(const std::string& name, const EventData& data) {
    Implementation().LogTimedEvent(name, data);
  }
  static void EndTimedEvent(const std::string& name) { Implementation().EndTimedEvent(name); }
  static void SetCustomData(const EventData& data) { Implementation().SetCustomData(data); }
  static void ANlogRevenue(const std::string& productID, float price, std::int32_t quantity) {
    Implementation().ANlogRevenue(productID, price, quantity);
  }
  // Type, receipt and data are neighbouring strings, so a swapped order still compiles. It could
  // put the receipt where a bridge prints the data, as the iOS member does in its debug line.
  static void ANlogRevenueWithData(const std::string& productID, float price, std::int32_t quantity,
                                   const std::string& type, const std::string& receipt, const std::string& data) {
    Implementation().ANlogRevenueWithData(productID, price, quantity, type, receipt, data);
  }

  static std::string GetAppID();
  static std::string GetURL();
  static std::string GetDeviceInfo();
  static std::string GetGeoInfo();
  static std::string GetAppInfo();
};

}  // namespace Omnistat
