#pragma once
// The bridge family's common behaviour: every operation writes its debug line, "<prefix>" and the
// operation's text ("StartScene with ID: 4 and name: Console"), while DebugMode is set. Members
// override the lines that differ on their platform; AndroidBridge makes its native call first and
// then writes the same line. Main thread.
#include <string>
#include <string_view>

#include "analytics/i_native_bridge.h"

namespace Omnistat {

class DebugLineBridge : public INativeBridge {
 public:
  bool DebugMode() const override { return debugMode_; }
  void SetDebugMode(bool debugMode) override { debugMode_ = debugMode; }

  void StartApp() override;
  void PauseApp() override;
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
  void ANlogRevenue(const std::string& productID, float price, std::int32_t quantity) override;
  void ANlogRevenueWithData(const std::string& productID, float price, std::int32_t quantity, const std::string& type,
                            const std::string& receipt, const std::string& data) override;

  const std::string& prefix() const { return prefix_; }

  // A float's shortest decimal form ("1", "0.99").
  static std::string FloatText(float value);
  // The detailed revenue lines of the Apple members: "ANlogRevenue. ProductID:" id " price:" ...
  static std::string RevenueText(const std::string& productID, float price, std::int32_t quantity);

 protected:
  explicit DebugLineBridge(std::string prefix) : prefix_(std::move(prefix)) {}

  // Writes prefix + text through the plugin's logger while DebugMode is set.
  virtual void Debug(std::string_view text) const;

 private:
  std::string prefix_;
  bool debugMode_ = false;
};

}  // namespace Omnistat
