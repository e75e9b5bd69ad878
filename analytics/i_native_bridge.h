#pragma once
// The analytics plugin's door to the platform's analytics services: one member per platform, held
// by the NativeBridge facade. Calls go one way; nothing is answered and nothing throws. Main thread.
#include <cstdint>
#include <string>

#include "analytics/event_data.h"

namespace Omnistat {

class INativeBridge {
 public:
  virtual ~INativeBridge() = default;

  // While set, every operation writes one debug line after its work.
  virtual bool DebugMode() const = 0;
  virtual void SetDebugMode(bool debugMode) = 0;

  virtual void StartApp() = 0;
  virtual void PauseApp() = 0;
  virtual void StartScene(std::int32_t sceneID, const std::string& sceneName) = 0;
  virtual void ButtonClick(const std::string& buttonName) = 0;
  virtual void GameOver(const std::string& mode) = 0;
  virtual void LootAppend(const std::string& name, std::int32_t volume) = 0;
  virtual void LootConsume(const std::string& name, std::int32_t volume, const std::string& target) = 0;
  virtual void StartLevel(const std::string& name, const std::string& mode) = 0;
  virtual void LevelWin(const std::string& name, const std::string& mode) = 0;
  virtual void LevelLose(const std::string& name, const std::string& mode) = 0;
  virtual void InappShopButtonClick() = 0;
  virtual void InappItemButtonClick(const std::string& name, const std::string& inappItemID) = 0;
  virtual void InappPurchaseCompleted(const std::string& inappItemID) = 0;
  virtual void InappPurchaseFailed(const std::string& inappItemID) = 0;
  virtual void InappPurchaseCancelled(const std::string& inappItemID) = 0;
  virtual void InappPurchaseRefunded(const std::string& inappItemID) = 0;
  virtual void InappPurchaseRestored(bool result) = 0;
  virtual void LogEvent(const std::string& logEventName) = 0;
  virtual void LogEvent(const std::string& logEventName, const EventData& data) = 0;
  virtual void LogTimedEvent(const std::string& timedEventName) = 0;
  virtual void LogTimedEvent(const std::string& timedEventName, const EventData& data) = 0;
  virtual void EndTimedEvent(const std::string& timedEventName) = 0;
  virtual void SetCustomData(const EventData& data) = 0;
  virtual void ANlogRevenue(const std::string& productID, float price, std::int32_t quantity) = 0;
  // The receipt is handed on where a platform takes it, never written to a log.
  virtual void ANlogRevenueWithData(const std::string& productID, float price, std::int32_t quantity,
                                    const std::string& type, const std::string& receipt, const std::string& data) = 0;
};

}  // namespace Omnistat
