/*
 * Builds the text of each operation's debug line and passes it to Debug, which adds the prefix and
 * logs it when debug mode is on. Subclasses reuse these methods for the log half of their work, or
 * replace single ones. Since the text is put together before Debug tests the flag, string building
 * and ToJson run even with debug mode off.
 */
#include "analytics/debug_line_bridge.h"

#include <charconv>

#include "analytics/omnistat_logger.h"

namespace Omnistat {

std::string DebugLineBridge::FloatText(float value) {
  // The shortest form of a float needs far fewer than 32 characters, even with sign and exponent,
  // so the conversion cannot run out of room and result.ec is not tested.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars writes no terminating zero, so the string is cut at result.ptr. For 0.99f this gives
  // "0.99", where std::to_string would give "0.990000"; the locale has no influence.
  return std::string(buffer, result.ptr);
}

// For "gem", 0.99 and 2 the result is "ANlogRevenue. ProductID:gem price:0.99 quantity:2".
std::string DebugLineBridge::RevenueText(const std::string& productID, float price, std::int32_t quantity) {
  return "ANlogRevenue. ProductID:" + productID + " price:" + FloatText(price) +
         " quantity:" + std::to_string(quantity);
}

void DebugLineBridge::Debug(std::string_view text) const {
  // The prefix brings its own separator: with "Call Android. " a button named Play logs "Call
  // Android. ButtonClick with name: Play".
  if (debugMode_) Logger().Log(prefix_ + std::string(text));
}

void DebugLineBridge::StartApp() { Debug("StartApp"); }
void DebugLineBridge::PauseApp() { Debug("PauseApp"); }

void DebugLineBridge::StartScene(std::int32_t sceneID, const std::string& sceneName) {
  Debug("StartScene with ID: " + std::to_string(sceneID) + " and name: " + sceneName);
}
void DebugLineBridge::ButtonClick(const std::string& buttonName) { Debug("ButtonClick with name: " + buttonName); }
void DebugLineBridge::GameOver(const std::string& mode) { Debug("GameOver with mode: " + mode); }
void DebugLineBridge::LootAppend(const std::string& name, std::int32_t volume) {
  Debug("LootAppend. name: " + name + " volume: " + std::to_string(volume));
}
// The target is accepted to fit the interface but does not appear in the line.
void DebugLineBridge::LootConsume(const std::string& name, std::int32_t volume, const std::string& /*target*/) {
  Debug("LootConsume. name: " + name + " volume: " + std::to_string(volume));
}
void DebugLineBridge::StartLevel(const std::string& name, const std::string& mode) {
  Debug("StartLevel. name: " + name + " mode: " + mode);
}
void DebugLineBridge::LevelWin(const std::string& name, const std::string& mode) {
  Debug("LevelWin. name: " + name + " mode: " + mode);
}
void DebugLineBridge::LevelLose(const std::string& name, const std::string& mode) {
  Debug("LevelLose. name: " + name + " mode: " + mode);
}
void DebugLineBridge::InappShopButtonClick() { Debug("InappShopButtonClick"); }
void DebugLineBridge::InappItemButtonClick(const std::string& name, const std::string& inappItemID) {
  Debug("InappItemButtonClick. name: " + name + " inappItemID: " + inappItemID);
}
void DebugLineBridge::InappPurchaseCompleted(const std::string& inappItemID) {
  Debug("InappPurchaseCompleted. inappItemID: " + inappItemID);
}
void DebugLineBridge::InappPurchaseFailed(const std::string& inappItemID) {
  Debug("InappPurchaseFailed. inappItemID: " + inappItemID);
}
void DebugLineBridge::InappPurchaseCancelled(const std::string& inappItemID) {
  Debug("InappPurchaseCancelled. inappItemID: " + inappItemID);
}
void DebugLineBridge::InappPurchaseRefunded(const std::string& inappItemID) {
  Debug("InappPurchaseRefunded. inappItemID: " + inappItemID);
}
void DebugLineBridge::InappPurchaseRestored(bool result) {
  Debug(std::string("InappPurchaseRestored. result: ") + (result ? "True" : "False"));
}
void DebugLineBridge::LogEvent(const std::string& logEventName) { Debug("LogEvent. name: " + logEventName); }
void DebugLineBridge::LogEvent(const std::string& logEventName, const EventData& data) {
  Debug("LogEvent. name: " + logEventName + " data: " + data.ToJson());
}
void DebugLineBridge::LogTimedEvent(const std::string& timedEventName) {
  Debug("LogTimedEvent. name: " + timedEventName);
}
void DebugLineBridge::LogTimedEvent(const std::string& timedEventName, const EventData& data) {
  Debug("LogTimedEvent. name: " + timedEventName + " data: " + data.ToJson());
}
void DebugLineBridge::EndTimedEvent(const std::string& timedEventName) {
  Debug("EndTimedEvent. name: " + timedEventName);
}
void DebugLineBridge::SetCustomData(const EventData& data) { Debug("SetCustomData. data: " + data.ToJson()); }
// The shared line carries the operation name alone; a member that wants the product, price and
// quantity overrides this and uses RevenueText.
void DebugLineBridge::ANlogRevenue(const std::string&, float, std::int32_t) { Debug("ANlogRevenue"); }
void DebugLineBridge::ANlogRevenueWithData(const std::string&, float, std::int32_t, const std::string&,
                                           const std::string&, const std::string&) {
  Debug("ANlogRevenueWithData");
}

}  // namespace Omnistat
