/*
 * Stands in for a native bridge and turns each analytics call into a line of text, so a test can
 * compare names, arguments and order with plain strings. Every operation builds its text and hands
 * it to Add, which appends to a list shared with the test. Debug mode is the one piece of state
 * the bridge keeps itself, and it leaves no trace in the list.
 */
#pragma once
// An analytics bridge member for tests: records every operation as one text,
// "Name(arg, arg)" with data as its JSON form, into a list the test keeps.
#include <memory>
#include <string>
#include <vector>

#include "analytics/debug_line_bridge.h"
#include "analytics/i_native_bridge.h"

namespace analytics_test {

class RecordingBridge : public Omnistat::INativeBridge {
 public:
  // The list is shared, so the test can read it through its own pointer while the bridge belongs
  // to someone else. It must not be null, since Add dereferences it unchecked.
  explicit RecordingBridge(std::shared_ptr<std::vector<std::string>> calls) : calls_(std::move(calls)) {}

  bool DebugMode() const override { return debugMode_; }
  void SetDebugMode(bool debugMode) override { debugMode_ = debugMode; }

  void StartApp() override { Add("StartApp()"); }
  void PauseApp() override { Add("PauseApp()"); }
  void StartScene(std::int32_t id, const std::string& name) override {
    // Arguments are joined by a comma and a space, without quotes: id 404 and name TestScene give
    // "StartScene(404, TestScene)".
    Add("StartScene(" + std::to_string(id) + ", " + name + ")");
  }
  void ButtonClick(const std::string& name) override { Add("ButtonClick(" + name + ")"); }
  void GameOver(const std::string& mode) override { Add("GameOver(" + mode + ")"); }
  void LootAppend(const std::string& name, std::int32_t volume) override {
    Add("LootAppend(" + name + ", " + std::to_string(volume) + ")");
  }
  void LootConsume(const std::string& name, std::int32_t volume, const std::string& target) override {
    Add("LootConsume(" + name + ", " + std::to_string(volume) + ", " + target + ")");
  }
  void StartLevel(const std::string& name, const std::string& mode) override {
    Add("StartLevel(" + name + ", " + mode + ")");
  }
  void LevelWin(const std::string& name, const std::string& mode) override {
    Add("LevelWin(" + name + ", " + mode + ")");
  }
  void LevelLose(const std::string& name, const std::string& mode) override {
    Add("LevelLose(" + name + ", " + mode + ")");
  }
  void InappShopButtonClick() override { Add("InappShopButtonClick()"); }
  void InappItemButtonClick(const std::string& name, const std::string& id) override {
    Add("InappItemButtonClick(" + name + ", " + id + ")");
  }
  void InappPurchaseCompleted(const std::string& id) override { Add("InappPurchaseCompleted(" + id + ")"); }
  void InappPurchaseFailed(const std::string& id) override { Add("InappPurchaseFailed(" + id + ")"); }
  void InappPurchaseCancelled(const std::string& id) override { Add("InappPurchaseCancelled(" + id + ")"); }
  void InappPurchaseRefunded(const std::string& id) override { Add("InappPurchaseRefunded(" + id + ")"); }
  void InappPurchaseRestored(bool result) override {
    // The leading std::string is needed because two character pointers cannot be added with +. The
    // flag is written as a word, not as 1 or 0.
    Add(std::string("InappPurchaseRestored(") + (result ? "true" : "false") + ")");
  }
  // The overload without data writes the name alone, so the text also shows which of the two
  // overloads was called.
  void LogEvent(const std::string& name) override { Add("LogEvent(" + name + ")"); }
  void LogEvent(const std::string& name, const Omnistat::EventData& data) override {
    Add("LogEvent(" + name + ", " + data.ToJson() + ")");
  }
  void LogTimedEvent(const std::string& name) override { Add("LogTimedEvent(" + name + ")"); }
  void LogTimedEvent(const std::string& name, const Omnistat::EventData& data) override {
    Add("LogTimedEvent(" + name + ", " + data.ToJson() + ")");
  }
  void EndTimedEvent(const std::string& name) override { Add("EndTimedEvent(" + name + ")"); }
  void SetCustomData(const Omnistat::EventData& data) override { Add("SetCustomData(" + data.ToJson() + ")"); }
  void ANlogRevenue(const std::string& id, float price, std::int32_t quantity) override {
    // The price goes through the debug bridge's own float formatting; std::to_string would pad 0.5
    // to "0.500000".
    Add("ANlogRevenue(" + id + ", " + Omnistat::DebugLineBridge::FloatText(price) + ", " + std::to_string(quantity) +
        ")");
  }
  void ANlogRevenueWithData(const std::string& id, float price, std::int32_t quantity, const std::string& type,
                            const std::string& receipt, const std::string& data) override {
    // Here data is already a string, so it is copied as it stands instead of going through ToJson.
    Add("ANlogRevenueWithData(" + id + ", " + Omnistat::DebugLineBridge::FloatText(price) + ", " +
        std::to_string(quantity) + ", " + type + ", " + receipt + ", " + data + ")");
  }

 private:
  // Takes the text by value and moves it on, so the temporaries built above are not copied.
  // Appending keeps the list in call order.
  void Add(std::string call) { calls_->push_back(std::move(call)); }

  std::shared_ptr<std::vector<std::string>> calls_;
  bool debugMode_ = false;
};

}  // namespace analytics_test
