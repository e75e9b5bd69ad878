/*
 * Checks the test-event generator of EventManager, both its timer and the event it sends for each
 * kind name. Each test begins with Started, which brings the plugin up and discards the start-up
 * calls, so later TakeCalls results hold generated events only. Time moves only when the test
 * steps the world, which makes the event counts exact.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/time.h"
#include "omnistat_fixture.h"

namespace analytics_test {
namespace {

using Omnistat::EventManager;

class EventGeneratorTest : public OmnistatFixture {
 protected:
  // The order matters: LoadPlugin creates the component, StartPlugin steps the frame in which
  // start-up runs, and TakeCalls then empties the record of StartApp and the first StartScene.
  // Custom events sent before start-up would be cached and not reach the record.
  EventManager& Started() {
    auto& manager = LoadPlugin();
    StartPlugin();
    TakeCalls();
    return manager;
  }
};

TEST_F(EventGeneratorTest, FirstEventAfterPointThreeSecondsThenTenASecond) {
  auto& manager = Started();
  manager.GenerateEventsStart();
  manager.GenerateEventsStart();  // a second start does not add a second generator
  EXPECT_TRUE(manager.isGenerateEvent);
  world().StepSeconds(0.25);
  EXPECT_TRUE(TakeCalls().empty());
  world().StepSeconds(0.1);  // 0.35 s: the first event
  EXPECT_EQ(TakeCalls().size(), 1u);
  // The span from 0.35 s to 1.35 s holds the ticks 0.4, 0.5 and so on to 1.3, which makes ten. A
  // second generator would double the count.
  world().StepSeconds(1);  // 1.35 s: one every 0.1 s from 0.4 s on
  EXPECT_EQ(TakeCalls().size(), 10u);
  manager.GenerateEventsStop();
  EXPECT_FALSE(manager.isGenerateEvent);
  world().StepSeconds(1);
  EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(EventGeneratorTest, NothingIsGeneratedWhileTimeStands) {
  auto& manager = Started();
  engine::Time::timeScale = 0;
  manager.GenerateEventsStart();
  world().StepSeconds(2);
  EXPECT_TRUE(TakeCalls().empty());
  // The time scale is static and would carry over into later tests.
  engine::Time::timeScale = 1;
}

TEST_F(EventGeneratorTest, SeededSourceReachesEveryKind) {
  auto& manager = Started();
  // A fixed seed makes the 2000 draws repeatable, so the test cannot fail by chance.
  EventManager::SetRandomSeed(7);
  std::set<std::string> kinds;
  for (int i = 0; i < 2000; ++i) {
    manager.RandomGenerate();
    // Cuts each call at its bracket, so "LevelWin(TestLevel, TestMode)" counts as "LevelWin"
    // whatever its arguments. The 18 expected kinds match the rows of the table in the next test.
    for (const auto& call : TakeCalls()) kinds.insert(call.substr(0, call.find('(')));
  }
  EXPECT_EQ(kinds.size(), 18u);
}

TEST_F(EventGeneratorTest, EachNameSendsItsFixedTestEvent) {
  auto& manager = Started();
  const std::pair<const char*, const char*> cases[] = {
      {"StartScene", "StartScene(404, TestScene)"},
      {"ButtonClick", "ButtonClick(TestClick)"},
      {"LootAppend", "LootAppend(TestLoot, 777)"},
      {"LootConsume", "LootConsume(TestLoot, 666, waste_of_money)"},
      {"StartLevel", "StartLevel(TestLevel, TestMode)"},
      {"LevelWin", "LevelWin(TestLevel, TestMode)"},
      {"LevelLose", "LevelLose(TestLevel, TestMode)"},
      {"GameOver", "GameOver(TestMode)"},
      {"InappShopButtonClick", "InappShopButtonClick()"},
      {"InappItemButtonClick", "InappItemButtonClick(TestNameInApp, TestInappID)"},
      {"InappPurchaseCompleted", "InappPurchaseCompleted(TestInappID)"},
      {"InappPurchaseFailed", "InappPurchaseFailed(TestInappID)"},
      {"InappPurchaseCancelled", "InappPurchaseCancelled(TestInappID)"},
      {"InappPurchaseRefunded", "InappPurchaseRefunded(TestInappID)"},
      {"InappPurchaseRestored", "InappPurchaseRestored(true)"},
      {"LogEvent", R"(LogEvent(LogEventName, {"key1":"value1", "key2":"value2"}))"},
      {"ANlogRevenue", "ANlogRevenue(TestProductID, 1, 1)"},
      {"ANlogRevenueWithData", "ANlogRevenueWithData(TestProductID, 1, 1, TestType, TestReceipt, TestData)"},
  };
  for (const auto& [name, call] : cases) {
    manager.GenerateEvent(name);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{call}) << name;
  }
  manager.GenerateEvent("AppStart");
  EXPECT_TRUE(TakeCalls().empty());
}

}  // namespace
}  // namespace analytics_test
