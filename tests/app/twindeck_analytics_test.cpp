// The analytics tool reads and clears the store file the console's analytics service writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_test_files.h"
#include "native/analytics_store.h"

namespace {

using app_tests::TempFolder;

// Each test starts with a fresh store holding three events from two sessions, then runs the built
// tool as a separate program against it and checks its exit code and printed text.
class AnalyticsToolTest : public ::testing::Test {
 protected:
  AnalyticsToolTest() {
    native::AnalyticsStore db;
    db.Open(store);
    // The ids are passed as 0 and the store numbers the rows itself: the export below shows 1, 2
    // and 3. Times are in milliseconds, so 1766642400123 prints as 06:00:00.123Z.
    db.Append({{0, 1766642400123, "run1", "generateStartSceneEvent", R"([1, "Console"])"},
               {0, 1766642401000, "run1", "generateLogEvent", R"(["mix", {"k":"v"}])"},
               {0, 1766642402000, "run2", "generateLogEvent", R"(["mix"])"}});
  }
  int Tool(std::vector<std::string> args) {
    args.insert(args.begin(), {app_tests::BuiltProgram("twindeck-analytics"), "--file", store});
    return app_tests::RunProgram(args, folder / "out.txt", folder / "err.txt");
  }
  std::string Out() const { return app_tests::ReadFile(folder / "out.txt"); }

  TempFolder folder;
  // Must stay declared after folder, because its initializer uses folder and members are
  // initialized in declaration order.
  std::string store = folder / "analytics.db";
};

TEST_F(AnalyticsToolTest, ListStatsExportAndClear) {
  ASSERT_EQ(Tool({"list", "--limit", "1"}), 0);
  EXPECT_EQ(Out(), "1\t2025-12-25T06:00:00.123Z\trun1\tgenerateStartSceneEvent\t[1, \"Console\"]\n");

  ASSERT_EQ(Tool({"stats"}), 0);
  EXPECT_EQ(Out(),
            "events\t3\nsessions\t2\nfirst\t2025-12-25T06:00:00.123Z\nlast\t2025-12-25T06:00:02.000Z\n"
            "generateLogEvent\t2\ngenerateStartSceneEvent\t1\n");

  ASSERT_EQ(Tool({"export", "--jsonl"}), 0);
  // The arguments text goes into the line exactly as stored, so the space in [1, "Console"]
  // survives.
  EXPECT_EQ(Out(),
            "{\"id\":1,\"time\":1766642400123,\"session\":\"run1\",\"method\":\"generateStartSceneEvent\","
            "\"arguments\":[1, \"Console\"]}\n"
            "{\"id\":2,\"time\":1766642401000,\"session\":\"run1\",\"method\":\"generateLogEvent\","
            "\"arguments\":[\"mix\", {\"k\":\"v\"}]}\n"
            "{\"id\":3,\"time\":1766642402000,\"session\":\"run2\",\"method\":\"generateLogEvent\","
            "\"arguments\":[\"mix\"]}\n");

  EXPECT_EQ(Tool({"export"}), 2);  // the format is named
  ASSERT_EQ(Tool({"clear"}), 0);
  ASSERT_EQ(Tool({"list"}), 0);
  // An emptied store is not an error: list exits 0 and prints nothing.
  EXPECT_EQ(Out(), "");
}

}  // namespace
