/*
 * Checks that calls made by method name with loosely typed arguments are accepted only when name,
 * order and types all match, and that accepted calls end up as stored records. Events go from the
 * generator through a writer into a store in a temporary folder, so the writer must be flushed
 * before the store is counted.
 */
#include "native/analytics_event_generator.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace native_test {
namespace {

using engine::NativeArg;
using engine::NativeTextMap;
using S = std::string;

TEST(AnalyticsEventGeneratorTest, AcceptsExactlyTheBridgeSignatures) {
  testing_support::TempFolder folder;
  auto store = std::make_shared<native::AnalyticsStore>();
  ASSERT_TRUE(store->Open((folder / "analytics.db")));
  auto writer = std::make_shared<native::AnalyticsWriter>(store, [] { return true; });
  native::AnalyticsEventGenerator generator(writer);
  struct Case {
    const char* method;
    std::vector<NativeArg> args;
    bool accepted;
  };
  // Nothing is converted or reordered: 1 doesn't pass for true, and swapped arguments are refused.
  // Names must match to the letter, so "Canceled" works and "Cancelled" doesn't. generateLogEvent
  // has two forms, with and without a map.
  const Case cases[] = {
      {"generateStartSceneEvent", {1, S("Console")}, true},
      {"generateStartSceneEvent", {S("Console"), 1}, false},
      {"generateLootConsumeEvent", {S("coins"), S("shop"), 5}, true},
      {"generateLootConsumeEvent", {S("coins"), 5, S("shop")}, false},
      {"generateInAppShopButtonClickEvent", {}, true},
      {"generateInAppPurchaseCanceledEvent", {S("id")}, true},
      {"generateInAppPurchaseCancelledEvent", {S("id")}, false},
      {"generateInAppPurchaseRestoredEvent", {true}, true},
      {"generateInAppPurchaseRestoredEvent", {1}, false},
      {"generateLogEvent", {S("e")}, true},
      {"generateLogEvent", {S("e"), NativeTextMap{{"k", "v"}}}, true},
      {"generateLogEvent", {S("e"), S("k")}, false},
      {"generateSetCustomData", {NativeTextMap{}}, true},
      {"generateWinLevelEvent", {S("L"), S("M")}, true},
      {"generateLevelWinEvent", {S("L"), S("M")}, false},
      {"ANlogRevenueWithData", {S("p"), 1.0f, 1, S("t"), S("receipt"), S("d")}, false},
  };
  int accepted = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    if (c.accepted) {
      EXPECT_NO_THROW(generator.CallStatic(c.method, c.args));
      ++accepted;
    } else {
      EXPECT_THROW(generator.CallStatic(c.method, c.args), engine::NativeCallError);
    }
  }
  writer->Flush();
  // Nine rows are accepted and each adds one record, generateSetCustomData included. An exact
  // match also shows that refused calls store nothing.
  EXPECT_EQ(store->Count(), accepted);
}

TEST(AnalyticsEventGeneratorTest, SessionsDifferBetweenRuns) {
  const std::string a = native::AnalyticsEventGenerator::NewSession();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_NE(a, native::AnalyticsEventGenerator::NewSession());
}

}  // namespace
}  // namespace native_test
