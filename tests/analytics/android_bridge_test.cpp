/*
 * Checks what the Android and Linux analytics bridges send to the native class and what they log.
 * The fixture registers a recording double under the class name and sorts log messages into
 * ordinary lines and exceptions. Operations() is a table of bridge calls with the native method,
 * arguments and debug line expected of each; the first two tests run through it, with and without
 * StartApp. The others cover a missing class, a throwing method and a repeated StartApp.
 */
#include "analytics/android_bridge.h"

#include <gtest/gtest.h>

#include <functional>

#include "analytics/linux_bridge.h"
#include "engine/core/log.h"
#include "support/recording_native_class.h"

namespace analytics_test {
namespace {

using engine::NativeArg;
using engine::NativeTextMap;
using Omnistat::AndroidBridge;
using Omnistat::EventData;
using Omnistat::INativeBridge;

// Has to equal the name the bridges look up in StartApp; otherwise they would not find the double.
constexpr const char* kClass = "com.qtx.analytics.EventGenerator";

class AndroidBridgeTest : public ::testing::Test {
 protected:
  AndroidBridgeTest() {
    engine::Log::SetEchoToStderr(false);
    engine::NativeClass::Register(kClass, native);
    // Messages of every level but Exception land in lines. Comparing the whole vector therefore
    // also catches a stray warning.
    handle_ = engine::Log::messageReceived.Subscribe(
        [this](const std::string& text, const std::string&, engine::LogLevel level) {
          (level == engine::LogLevel::Exception ? exceptions : lines).push_back(text);
        });
  }
  // The handler captures this, so it is unsubscribed before the vectors go. The class is
  // registered by name outside the fixture, so it is taken out again for the next test.
  ~AndroidBridgeTest() override {
    handle_.Reset();
    engine::NativeClass::Unregister(kClass);
  }

  // The initializer runs before the constructor body, so Register gets a ready object. The
  // fixture's own reference keeps the recorded calls readable after the class is unregistered or
  // replaced.
  std::shared_ptr<testing_support::RecordingNativeClass> native =
      std::make_shared<testing_support::RecordingNativeClass>();
  std::vector<std::string> lines;
  std::vector<std::string> exceptions;

 private:
  engine::Subscription handle_;
};

// One row of the table. The call goes through INativeBridge, so the same row serves both bridges.
struct Operation {
  const char* label;
  std::function<void(INativeBridge&)> call;
  const char* method;  // nullptr: no native call
  std::vector<NativeArg> args;
  // The prefix is left out because it differs between the two bridges.
  const char* debugLine;  // after the prefix
};

std::vector<Operation> Operations() {
  // The keys are deliberately out of alphabetical order: the debug lines expect z before a, so
  // sorting them would fail. The quote in the value must appear escaped in the debug line but
  // unchanged in the native map.
  const EventData data{{"z", "1"}, {"a", "q\"uote"}};
  const NativeTextMap map{{"z", "1"}, {"a", "q\"uote"}};
  using S = std::string;
  // Rows pin details that are easy to break. LootConsume takes name, volume, "shop" but sends
  // name, "shop", volume, and its debug line omits "shop". Native names follow their own pattern,
  // such as generateWinLevelEvent beside generateLevelLoseEvent, and Canceled with one l. Empty
  // data must still send an empty map, unlike the call without data. PauseApp and the two revenue
  // calls write a debug line and nothing else. Lambdas copy data because the rows outlive this
  // function.
  return {
      {"PauseApp", [](auto& b) { b.PauseApp(); }, nullptr, {}, "PauseApp"},
      {"StartScene",
       [](auto& b) { b.StartScene(7, "Console"); },
       "generateStartSceneEvent",
       {7, S("Console")},
       "StartScene with ID: 7 and name: Console"},
      {"ButtonClick",
       [](auto& b) { b.ButtonClick("Play"); },
       "generateButtonClickEvent",
       {S("Play")},
       "ButtonClick with name: Play"},
      {"GameOver",
       [](auto& b) { b.GameOver("hard"); },
       "generateGameOverEvent",
       {S("hard")},
       "GameOver with mode: hard"},
      {"LootAppend",
       [](auto& b) { b.LootAppend("coins", 5); },
       "generateLootAppendEvent",
       {S("coins"), 5},
       "LootAppend. name: coins volume: 5"},
      {"LootConsume",
       [](auto& b) { b.LootConsume("coins", 5, "shop"); },
       "generateLootConsumeEvent",
       {S("coins"), S("shop"), 5},
       "LootConsume. name: coins volume: 5"},
      {"StartLevel",
       [](auto& b) { b.StartLevel("L1", "easy"); },
       "generateStartLevelEvent",
       {S("L1"), S("easy")},
       "StartLevel. name: L1 mode: easy"},
      {"LevelWin",
       [](auto& b) { b.LevelWin("L1", "easy"); },
       "generateWinLevelEvent",
       {S("L1"), S("easy")},
       "LevelWin. name: L1 mode: easy"},
      {"LevelLose",
       [](auto& b) { b.LevelLose("L1", "easy"); },
       "generateLevelLoseEvent",
       {S("L1"), S("easy")},
       "LevelLose. name: L1 mode: easy"},
      {"InappShopButtonClick",
       [](auto& b) { b.InappShopButtonClick(); },
       "generateInAppShopButtonClickEvent",
       {},
       "InappShopButtonClick"},
      {"InappItemButtonClick",
       [](auto& b) { b.InappItemButtonClick("Gold", "id1"); },
       "generateInAppItemButtonClickEvent",
       {S("Gold"), S("id1")},
       "InappItemButtonClick. name: Gold inappItemID: id1"},
      {"InappPurchaseCompleted",
       [](auto& b) { b.InappPurchaseCompleted("id1"); },
       "generateInAppPurchaseCompletedEvent",
       {S("id1")},
       "InappPurchaseCompleted. inappItemID: id1"},
      {"InappPurchaseFailed",
       [](auto& b) { b.InappPurchaseFailed("id2"); },
       "generateInAppPurchaseFailedEvent",
       {S("id2")},
       "InappPurchaseFailed. inappItemID: id2"},
      {"InappPurchaseCancelled",
       [](auto& b) { b.InappPurchaseCancelled("id3"); },
       "generateInAppPurchaseCanceledEvent",
       {S("id3")},
       "InappPurchaseCancelled. inappItemID: id3"},
      {"InappPurchaseRefunded",
       [](auto& b) { b.InappPurchaseRefunded("id4"); },
       "generateInAppPurchaseRefundedEvent",
       {S("id4")},
       "InappPurchaseRefunded. inappItemID: id4"},
      {"InappPurchaseRestored",
       [](auto& b) { b.InappPurchaseRestored(false); },
       "generateInAppPurchaseRestoredEvent",
       {false},
       "InappPurchaseRestored. result: False"},
      {"LogEvent", [](auto& b) { b.LogEvent("e"); }, "generateLogEvent", {S("e")}, "LogEvent. name: e"},
      {"LogEvent with data",
       [data](auto& b) { b.LogEvent("e", data); },
       "generateLogEvent",
       {S("e"), map},
       R"(LogEvent. name: e data: {"z":"1", "a":"q\"uote"})"},
      {"LogEvent with empty data",
       [](auto& b) { b.LogEvent("e", EventData{}); },
       "generateLogEvent",
       {S("e"), NativeTextMap{}},
       "LogEvent. name: e data: {}"},
      {"LogTimedEvent",
       [](auto& b) { b.LogTimedEvent("t"); },
       "generateLogTimedEvent",
       {S("t")},
       "LogTimedEvent. name: t"},
      {"LogTimedEvent with data",
       [data](auto& b) { b.LogTimedEvent("t", data); },
       "generateLogTimedEvent",
       {S("t"), map},
       R"(LogTimedEvent. name: t data: {"z":"1", "a":"q\"uote"})"},
      {"EndTimedEvent",
       [](auto& b) { b.EndTimedEvent("t"); },
       "generateEndTimedEvent",
       {S("t")},
       "EndTimedEvent. name: t"},
      {"SetCustomData",
       [data](auto& b) { b.SetCustomData(data); },
       "generateSetCustomData",
       {map},
       R"(SetCustomData. data: {"z":"1", "a":"q\"uote"})"},
      {"ANlogRevenue", [](auto& b) { b.ANlogRevenue("p", 0.99f, 2); }, nullptr, {}, "ANlogRevenue"},
      {"ANlogRevenueWithData",
       [](auto& b) { b.ANlogRevenueWithData("p", 0.99f, 2, "t", "RECEIPT", "d"); },
       nullptr,
       {},
       "ANlogRevenueWithData"},
  };
}

TEST_F(AndroidBridgeTest, EveryOperationCallsItsMethodWithTypedArgumentsInOrder) {
  for (bool linux : {false, true}) {
    // LinuxBridge converts to an AndroidBridge pointer, so one loop body drives both; they share
    // the registered class and differ here in the log prefix.
    std::unique_ptr<AndroidBridge> bridge =
        linux ? std::make_unique<Omnistat::LinuxBridge>() : std::make_unique<AndroidBridge>();
    const std::string prefix = linux ? "Omnistat: Call Linux. " : "Omnistat: Call Android. ";
    // Set before StartApp, whose own debug line is checked next.
    bridge->SetDebugMode(true);
    bridge->StartApp();
    EXPECT_EQ(lines, std::vector<std::string>{prefix + "StartApp"});
    for (const auto& op : Operations()) {
      SCOPED_TRACE(std::string(linux ? "Linux " : "Android ") + op.label);
      // Calls and lines are cleared for each row, so the checks below see this operation alone.
      native->ClearCalls();
      lines.clear();
      op.call(*bridge);
      const auto calls = native->Calls();
      if (op.method) {
        // ASSERT rather than EXPECT: the next lines index calls[0], which must exist. A failure
        // ends the whole test, and the trace names the row.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].method, op.method);
        EXPECT_EQ(calls[0].args, op.args);
      } else {
        EXPECT_TRUE(calls.empty());
      }
      EXPECT_EQ(lines, std::vector<std::string>{prefix + op.debugLine});
    }
    // Drops the last row's line; otherwise the Linux pass would find it in front of its StartApp
    // line.
    lines.clear();
  }
  // Covers both passes, since exceptions is not cleared in between.
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(AndroidBridgeTest, BeforeStartAppOnlyDebugLinesAreWritten) {
  AndroidBridge bridge;
  for (const auto& op : Operations()) op.call(bridge);
  EXPECT_TRUE(native->Calls().empty());
  EXPECT_TRUE(lines.empty());  // debug mode off: not even those
  bridge.SetDebugMode(true);
  bridge.ButtonClick("x");
  EXPECT_TRUE(native->Calls().empty());
  // Exactly one line: the debug text does not depend on StartApp, and SetDebugMode itself logs
  // nothing.
  EXPECT_EQ(lines, std::vector<std::string>{"Omnistat: Call Android. ButtonClick with name: x"});
}

TEST_F(AndroidBridgeTest, MissingClassIsLoggedAndCallsStayLocal) {
  engine::NativeClass::Unregister(kClass);
  AndroidBridge bridge;
  bridge.StartApp();
  EXPECT_FALSE(bridge.HasClassHandle());
  // The failed look-up is reported once, as a logged exception that names the class, and does not
  // throw out of StartApp.
  ASSERT_EQ(exceptions.size(), 1u);
  EXPECT_NE(exceptions[0].find(kClass), std::string::npos);
  bridge.ButtonClick("x");
  EXPECT_TRUE(native->Calls().empty());
}

TEST_F(AndroidBridgeTest, ThrowingMethodIsLoggedAndTheNextCallStillGoesOut) {
  AndroidBridge bridge;
  bridge.StartApp();
  // Makes the double fail this method; the bridge has to catch the error and log it with the
  // method's name.
  native->Fail("generateButtonClickEvent");
  bridge.ButtonClick("first");
  ASSERT_EQ(exceptions.size(), 1u);
  EXPECT_NE(exceptions[0].find("generateButtonClickEvent"), std::string::npos);
  bridge.ButtonClick("second");
  bridge.GameOver("m");
  const auto calls = native->Calls();
  // The failing call is recorded too: index 0 is "first", 1 is "second" and 2 is GameOver.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].args, std::vector<NativeArg>{std::string("second")});
  EXPECT_EQ(calls[2].method, "generateGameOverEvent");
}

TEST_F(AndroidBridgeTest, StartAppTakesTheClassAnewAndAFailedLookUpKeepsTheOldHandle) {
  AndroidBridge bridge;
  bridge.StartApp();
  // Held here as well, so its calls can still be counted after it is unregistered below.
  auto replacement = std::make_shared<testing_support::RecordingNativeClass>();
  engine::NativeClass::Register(kClass, replacement);
  bridge.StartApp();
  bridge.GameOver("new");
  // The new call went to the replacement, which shows that the second StartApp looked the class up
  // again instead of keeping the first handle.
  EXPECT_TRUE(native->Calls().empty());
  EXPECT_EQ(replacement->Calls().size(), 1u);

  engine::NativeClass::Unregister(kClass);
  bridge.StartApp();
  // The count covers the whole test, so the two successful StartApp calls logged no exception and
  // the failed one logged one.
  EXPECT_EQ(exceptions.size(), 1u);
  bridge.GameOver("kept");
  // One call from before the failed look-up and one after it: the bridge still holds the
  // replacement although its name is no longer registered.
  EXPECT_EQ(replacement->Calls().size(), 2u);
}

}  // namespace
}  // namespace analytics_test
