#include "native/analytics_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>

#include "analytics/linux_bridge.h"
#include "engine/core/log.h"
#include "native/analytics_event_generator.h"
#include "native/analytics_writer.h"
#include "support/temp_folder.h"

namespace native_test {
namespace {

using native::AnalyticsRow;
using native::AnalyticsStore;

// The time of a row is its index, so timeMs alone tells which rows survived. The id is passed as
// 0; a test that needs a real id reads it back with Oldest.
std::vector<AnalyticsRow> Rows(int from, int count) {
  std::vector<AnalyticsRow> rows;
  for (int i = from; i < from + count; ++i) rows.push_back({0, i, "s", "m" + std::to_string(i), "[]"});
  return rows;
}

// Keeps only the permission bits. If stat fails the result is 0, which cannot equal 0600, so a
// missing file fails the test.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

TEST(AnalyticsStoreTest, RowsSurviveReopeningInAnOwnerOnlyWriteAheadLogFile) {
  testing_support::TempFolder folder;
  {
    AnalyticsStore store;
    ASSERT_TRUE(store.Open((folder / "analytics.db")));
    ASSERT_TRUE(store.Append({{0, 1700000000123, "run1", "generateButtonClickEvent", R"(["Play"])"}}));
    EXPECT_EQ(ModeOf((folder / "analytics.db")), 0600u);
    // Checked inside the scope, while the store is still open, because a write-ahead log may be
    // merged and removed on close.
    EXPECT_EQ(ModeOf((folder / "analytics.db") + "-wal"), 0600u);
  }
  AnalyticsStore reopened;
  ASSERT_TRUE(reopened.Open((folder / "analytics.db")));
  const auto rows = reopened.Oldest();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].timeMs, 1700000000123);
  EXPECT_EQ(rows[0].session, "run1");
  EXPECT_EQ(rows[0].method, "generateButtonClickEvent");
  EXPECT_EQ(rows[0].arguments, R"(["Play"])");
}

TEST(AnalyticsStoreTest, KeepsTheNewestFiftyThousandRows) {
  testing_support::TempFolder folder;
  AnalyticsStore store;
  ASSERT_TRUE(store.Open((folder / "analytics.db")));
  ASSERT_TRUE(store.Append(Rows(0, 49990)));
  EXPECT_EQ(store.Count(), 49990);
  ASSERT_TRUE(store.Append(Rows(49990, 25)));  // crosses the cap inside one batch
  // 49990 + 25 makes 50015 rows, timed 0 to 50014. The 15 oldest, 0 to 14, have to go, so the
  // first row left has time 15.
  EXPECT_EQ(store.Count(), AnalyticsStore::kMaxRows);
  const auto oldest = store.Oldest(1);
  ASSERT_EQ(oldest.size(), 1u);
  EXPECT_EQ(oldest[0].timeMs, 15);
  EXPECT_EQ(store.Stats().lastTimeMs, 50014);
}

TEST(AnalyticsStoreTest, StatsDeleteAndClear) {
  testing_support::TempFolder folder;
  AnalyticsStore store;
  ASSERT_TRUE(store.Open((folder / "analytics.db")));
  store.Append({{0, 10, "a", "generateLogEvent", "[]"},
                {0, 20, "a", "generateLogEvent", "[]"},
                {0, 30, "b", "generateGameOverEvent", "[]"}});
  const auto stats = store.Stats();
  EXPECT_EQ(stats.rows, 3);
  EXPECT_EQ(stats.sessions, 2);
  EXPECT_EQ(stats.firstTimeMs, 10);
  EXPECT_EQ(stats.lastTimeMs, 30);
  EXPECT_EQ(stats.perMethod,
            (std::map<std::string, std::int64_t>{{"generateGameOverEvent", 1}, {"generateLogEvent", 2}}));
  const auto rows = store.Oldest();
  // Takes out the first and third rows, times 10 and 30, so the middle one with time 20 has to be
  // what remains.
  ASSERT_TRUE(store.Delete({rows[0].id, rows[2].id}));
  ASSERT_EQ(store.Oldest().size(), 1u);
  EXPECT_EQ(store.Oldest()[0].timeMs, 20);
  ASSERT_TRUE(store.Clear());
  EXPECT_EQ(store.Count(), 0);
}

// The whole desktop path: the Linux bridge calls the registered service, whose writer stores rows.
class AnalyticsPathTest : public ::testing::Test {
 protected:
  AnalyticsPathTest() {
    engine::Log::SetEchoToStderr(false);
    store->Open((folder / "analytics.db"));
    writer->Start();
    engine::NativeClass::Register(native::AnalyticsEventGenerator::kClassName,
                                  std::make_shared<native::AnalyticsEventGenerator>(
                                      writer, [this] { return consent.load(); }, "run", [] { return 42; }));
    logHandle_ = engine::Log::messageReceived.Subscribe(
        [this](const std::string& text, const std::string&, engine::LogLevel) { lines.push_back(text); });
    bridge.SetDebugMode(true);
    bridge.StartApp();
  }
  ~AnalyticsPathTest() override {
    logHandle_.Reset();
    engine::NativeClass::Unregister(native::AnalyticsEventGenerator::kClassName);
  }

  // Declared first and so destroyed last, after the fixture has let go of the writer and the
  // store.
  testing_support::TempFolder folder;
  // Atomic because the writer may ask for it on another thread while a test changes it.
  std::atomic<bool> consent{true};
  std::shared_ptr<AnalyticsStore> store = std::make_shared<AnalyticsStore>();
  std::shared_ptr<native::AnalyticsWriter> writer =
      std::make_shared<native::AnalyticsWriter>(store, [this] { return consent.load(); });
  Omnistat::LinuxBridge bridge;
  std::vector<std::string> lines;

 private:
  engine::Subscription logHandle_;
};

TEST_F(AnalyticsPathTest, EventsBecomeRowsWithTheirArgumentsAsJson) {
  bridge.StartScene(1, "Console");
  bridge.LootConsume("coins", 5, "shop");
  bridge.LogEvent("mix", Omnistat::EventData{{"z", "1"}, {"a", "\"q\""}});
  bridge.InappPurchaseRestored(true);
  writer->Flush();
  const auto rows = store->Oldest();
  ASSERT_EQ(rows.size(), 4u);
  // One row for each of the four calls; StartApp in the fixture adds none. LootConsume takes the
  // amount second, but the row has it last. Event data keeps the order given, z before a, with
  // inner quotes escaped.
  const std::pair<const char*, const char*> expected[] = {
      {"generateStartSceneEvent", R"([1, "Console"])"},
      {"generateLootConsumeEvent", R"(["coins", "shop", 5])"},
      {"generateLogEvent", R"(["mix", {"z":"1", "a":"\"q\""}])"},
      {"generateInAppPurchaseRestoredEvent", "[true]"},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].method, expected[i].first);
    EXPECT_EQ(rows[i].arguments, expected[i].second);
    EXPECT_EQ(rows[i].session, "run");
    EXPECT_EQ(rows[i].timeMs, 42);
  }
  EXPECT_EQ(lines.back(), "Omnistat: Call Linux. InappPurchaseRestored. result: True");
}

TEST_F(AnalyticsPathTest, NothingIsKeptWithoutConsent) {
  consent = false;
  bridge.ButtonClick("Play");
  bridge.LogEvent("mix");
  // Settles both events while consent is still refused. Without this flush they could be judged
  // after the switch back to true.
  writer->Flush();
  EXPECT_EQ(store->Count(), 0);
  consent = true;
  bridge.ButtonClick("Play");
  writer->Flush();
  EXPECT_EQ(store->Count(), 1);
}

TEST_F(AnalyticsPathTest, RevenueReceiptIsNeitherStoredNorLogged) {
  bridge.ANlogRevenueWithData("gold", 0.99f, 1, "consumable", "RECEIPT-SECRET", "extra");
  bridge.ANlogRevenue("gold", 0.99f, 1);
  writer->Flush();
  // Both places the receipt could leak to are searched in full: the arguments of the stored rows
  // and the log lines captured since the fixture was built.
  for (const auto& row : store->Oldest()) EXPECT_EQ(row.arguments.find("RECEIPT-SECRET"), std::string::npos);
  for (const auto& line : lines) EXPECT_EQ(line.find("RECEIPT-SECRET"), std::string::npos) << line;
}

}  // namespace
}  // namespace native_test
