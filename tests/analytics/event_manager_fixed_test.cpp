/*
 * Calls the static EventManager functions on a plugin that has already started and checks what
 * comes out: the call recorded by the bridge, the debug line and the event raised on the instance.
 * Setup follows a fixed order: LoadPlugin creates the component, DebugMode is set, and StartPlugin
 * steps the frame in which start-up runs. Lines and calls left over from start-up are dropped
 * before anything is compared.
 */
#include <gtest/gtest.h>

#include <functional>

#include "omnistat_fixture.h"

namespace analytics_test {
namespace {

using Omnistat::EventManager;

class EventManagerFixedTest : public OmnistatFixture {};

TEST_F(EventManagerFixedTest, FixedKindsGoOutAtOnceLogTheirLineAndRaiseTheirEvent) {
  auto& m = LoadPlugin();
  // Set between loading and start-up, because start-up hands this flag on to the bridge.
  m.DebugMode = true;
  StartPlugin();
  // Throws away the calls recorded during start-up, so the first row sees just its own.
  TakeCalls();
  // One row ties a static call to the event it must raise, the text the recording bridge stores
  // and the debug line without its "Omnistat: " prefix.
  struct Case {
    std::function<void()> call;
    Omnistat::EmptyEventHandler* event;
    const char* bridgeCall;
    const char* line;
  };
  // The two texts are formatted separately: a true result is "true" in the bridge call but "True"
  // in the debug line. A call without arguments still leaves ", " after its name in the line. In
  // the last row the receipt must reach the bridge, yet the expected debug line omits it.
  const Case cases[] = {
      {[] { EventManager::StartScene(3, "Deck"); }, &m.StartSceneEvent, "StartScene(3, Deck)",
       "StartScene, sceneName=Deck, sceneID=3"},
      {[] { EventManager::ButtonClick("Play"); }, &m.ButtonClickEvent, "ButtonClick(Play)",
       "ButtonClick, nameButton=Play"},
      {[] { EventManager::StartLevel("L", "M"); }, &m.StartLevelEvent, "StartLevel(L, M)",
       "StartLevel, nameLevel=L, mode=M"},
      {[] { EventManager::LevelWin("L", "M"); }, &m.LevelWinEvent, "LevelWin(L, M)", "LevelWin, nameLevel=L, mode=M"},
      {[] { EventManager::LevelLose("L", "M"); }, &m.LevelLoseEvent, "LevelLose(L, M)",
       "LevelLose, nameLevel=L, mode=M"},
      {[] { EventManager::GameOver("M"); }, &m.GameOverEvent, "GameOver(M)", "GameOver, mode=M"},
      {[] { EventManager::LootAppend("gold", 5); }, &m.LootAppendEvent, "LootAppend(gold, 5)",
       "LootAppend, name=gold, volume=5"},
      {[] { EventManager::LootConsume("gold", 5, "shop"); }, &m.LootConsumeEvent, "LootConsume(gold, 5, shop)",
       "LootConsume, name=gold, volume=5, target=shop"},
      {[] { EventManager::InappShopButtonClick(); }, &m.InappShopButtonClickEvent, "InappShopButtonClick()",
       "InappShopButtonClick, "},
      {[] { EventManager::InappItemButtonClick("n", "i"); }, &m.InappItemButtonClickEvent, "InappItemButtonClick(n, i)",
       "InappItemButtonClick, name=n, inappItemID=i"},
      {[] { EventManager::InappPurchaseCompleted("i"); }, &m.InappPurchaseCompletedEvent, "InappPurchaseCompleted(i)",
       "InappPurchaseCompleted, inappItemID=i"},
      {[] { EventManager::InappPurchaseFailed("i"); }, &m.InappPurchaseFailedEvent, "InappPurchaseFailed(i)",
       "InappPurchaseFailed, inappItemID=i"},
      {[] { EventManager::InappPurchaseCancelled("i"); }, &m.InappPurchaseCancelledEvent, "InappPurchaseCancelled(i)",
       "InappPurchaseCancelled, inappItemID=i"},
      {[] { EventManager::InappPurchaseRefunded("i"); }, &m.InappPurchaseRefundedEvent, "InappPurchaseRefunded(i)",
       "InappPurchaseRefunded, inappItemID=i"},
      {[] { EventManager::InappPurchaseRestored(true); }, &m.InappPurchaseRestoredEvent, "InappPurchaseRestored(true)",
       "InappPurchaseRestored, result=True"},
      {[] { EventManager::ANlogRevenue("p", 2.5f, 4); }, &m.RevenueLogEvent, "ANlogRevenue(p, 2.5, 4)",
       "ANlogRevenue, productID=p, price=2.5, quantity=4"},
      {[] { EventManager::ANlogRevenueWithData("p", 2.5f, 4, "sub", "SECRET-RECEIPT", "d"); },
       &m.RevenueLogWithDataEvent, "ANlogRevenueWithData(p, 2.5, 4, sub, SECRET-RECEIPT, d)",
       "ANlogRevenueWithData, productID=p, price=2.5, quantity=4, type=sub, data=d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    int raised = 0;
    // The handler refers to the local raised, so the handle is reset right after the call, while
    // that counter still exists.
    auto handle = c.event->Subscribe([&] { ++raised; });
    lines.clear();
    c.call();
    handle.Reset();
    // No frame is stepped between the call and this check, so an event queued for a later frame
    // would fail. TakeCalls also empties the record for the next row.
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{c.bridgeCall});
    EXPECT_EQ(lines, std::vector<std::string>{std::string("Omnistat: ") + c.line});
    EXPECT_EQ(raised, 1);
  }
}

// Covers the custom events, which are cached when no plugin is live; here one has started, so
// lines and events come at once.
TEST_F(EventManagerFixedTest, CustomEventLinesAndEventsOnceLive) {
  auto& m = LoadPlugin();
  m.DebugMode = true;
  StartPlugin();
  int logged = 0, timed = 0, ended = 0;
  m.LogEventEvent.SubscribeForever([&] { ++logged; });
  m.LogTimedEventEvent.SubscribeForever([&] { ++timed; });
  m.EndTimedEventEvent.SubscribeForever([&] { ++ended; });
  // The keys are deliberately not in alphabetical order: the expected text lists b before a, so
  // the data must keep its insertion order.
  const Omnistat::EventData data{{"b", "2"}, {"a", "1"}};
  lines.clear();
  EventManager::LogEvent("e");
  EventManager::LogEvent("e", data);
  EventManager::LogTimedEvent("t", data);
  EventManager::EndTimedEvent("t");
  EventManager::SetCustomData(data);
  // Five calls give five lines, compared character by character, including the two spaces before
  // the colon in the SetCustomData line.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Omnistat: LogEvent, with name: e",
                       R"(Omnistat: LogEvent, with name: e, data: {"b":"2", "a":"1"})",
                       R"(Omnistat: LogTimedEvent, with name: t, data: {"b":"2", "a":"1"})",
                       "Omnistat: EndTimedEvent: t",
                       R"(Omnistat: SetCustomData  : {"b":"2", "a":"1"})",
                   }));
  // Both LogEvent forms raise the same event, with or without data, hence two.
  EXPECT_EQ(logged, 2);
  EXPECT_EQ(timed, 1);
  EXPECT_EQ(ended, 1);
}

TEST_F(EventManagerFixedTest, WithoutDebugModeOnlyErrorsAreWritten) {
  LoadPlugin();
  StartPlugin();
  // Start-up may log, so its lines are cleared first and the check covers just the two calls
  // below, one fixed and one custom.
  lines.clear();
  EventManager::ButtonClick("x");
  EventManager::LogEvent("e");
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(EventManager::BalancerConfigVersion(), "");
}

}  // namespace
}  // namespace analytics_test
