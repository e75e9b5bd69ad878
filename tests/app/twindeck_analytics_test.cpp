// The analytics tool reads and clears the store file the console's analytics service writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app_test_files.h"
#include "native/analytics_store.h"

namespace {

using app_tests::TempFolder;

// Each test gets its own folder and a store of three events. The tests run the built program and
// judge it by exit status, standard output and standard error.
class AnalyticsToolTest : public ::testing::Test {
 protected:
  // The database object closes at the end of this constructor, so the tool later opens a store
  // that nothing else holds.
  AnalyticsToolTest() {
    native::AnalyticsStore db;
    db.Open(store);
    // The rows go in with id 0 and the export shows them as 1, 2 and 3: the store does the
    // numbering. The odd 123 ms in the first time shows whether milliseconds survive.
    db.Append({{0, 1766642400123, "run1", "generateStartSceneEvent", R"([1, "Console"])"},
               {0, 1766642401000, "run1", "generateLogEvent", R"(["mix", {"k":"v"}])"},
               {0, 1766642402000, "run2", "generateLogEvent", R"(["mix"])"}});
  }
  int Tool(std::vector<std::string> args) {
    args.insert(args.begin(), {app_tests::BuiltProgram("twindeck-analytics"), "--file", store});
    return app_tests::RunProgram(args, folder / "out.txt", folder / "err.txt");
  }
  // The same with standard output going to `out`.
  int ToolTo(const std::string& out, std::vector<std::string> args) {
    args.insert(args.begin(), {app_tests::BuiltProgram("twindeck-analytics"), "--file", store});
    return app_tests::RunProgram(args, out, folder / "err.txt");
  }
  // Holds only the latest run's output, so a check has to read it before the next call of Tool.
  std::string Out() const { return app_tests::ReadFile(folder / "out.txt"); }
  std::string Err() const { return app_tests::ReadFile(folder / "err.txt"); }

  // Declared before the store path, whose initialiser uses it; members are built in order of
  // declaration.
  TempFolder folder;
  std::string store = folder / "analytics.db";
};

TEST_F(AnalyticsToolTest, ListStatsExportAndClear) {
  ASSERT_EQ(Tool({"list", "--limit", "1"}), 0);
  EXPECT_EQ(Out(), "1\t2025-12-25T06:00:00.123Z\trun1\tgenerateStartSceneEvent\t[1, \"Console\"]\n");

  ASSERT_EQ(Tool({"stats"}), 0);
  // Two sessions because run1 sent two of the three events and run2 one.
  EXPECT_EQ(Out(),
            "events\t3\nsessions\t2\nfirst\t2025-12-25T06:00:00.123Z\nlast\t2025-12-25T06:00:02.000Z\n"
            "generateLogEvent\t2\ngenerateStartSceneEvent\t1\n");

  ASSERT_EQ(Tool({"export", "--jsonl"}), 0);
  // The arguments appear as a JSON array with their stored spacing, not as a quoted string.
  EXPECT_EQ(Out(),
            "{\"id\":1,\"time\":1766642400123,\"session\":\"run1\",\"method\":\"generateStartSceneEvent\","
            "\"arguments\":[1, \"Console\"]}\n"
            "{\"id\":2,\"time\":1766642401000,\"session\":\"run1\",\"method\":\"generateLogEvent\","
            "\"arguments\":[\"mix\", {\"k\":\"v\"}]}\n"
            "{\"id\":3,\"time\":1766642402000,\"session\":\"run2\",\"method\":\"generateLogEvent\","
            "\"arguments\":[\"mix\"]}\n");

  EXPECT_EQ(Tool({"export"}), 2);  // the format is named
  EXPECT_EQ(Tool({"frobnicate"}), 2);
  EXPECT_NE(Err().find("frobnicate"), std::string::npos) << Err();
  EXPECT_EQ(Tool({"list", "--limit", "-1"}), 2);
  EXPECT_EQ(Tool({"list", "extra"}), 2);
  ASSERT_EQ(Tool({"clear"}), 0);
  // An emptied store is no error: status 0 and no lines.
  ASSERT_EQ(Tool({"list"}), 0);
  EXPECT_EQ(Out(), "");
}

// A full disk or a closed output is a failure with its reason, never a short list and status 0.
TEST_F(AnalyticsToolTest, OutputThatCannotBeWrittenFails) {
  // Every write to /dev/full fails for lack of space. Output this short may sit in a buffer until
  // the program flushes it, so the tool has to notice a failure that late too.
  for (const char* command : {"list", "stats", "export"}) {
    std::vector<std::string> args = {command};
    // Without its format export stops with status 2, and the write would never be tried.
    if (std::string(command) == "export") args.push_back("--jsonl");
    EXPECT_EQ(ToolTo("/dev/full", args), 4) << command;
    EXPECT_NE(Err().find("No space left on device"), std::string::npos) << command << ": " << Err();
  }
}

TEST_F(AnalyticsToolTest, AMistypedFileIsNotCreated) {
  const std::string typo = folder / "analytcs.db";
  // Tool reads this member at each call, so both runs below get the mistyped path.
  store = typo;
  EXPECT_EQ(Tool({"list"}), 3);
  EXPECT_EQ(Tool({"clear"}), 3);
  EXPECT_FALSE(std::filesystem::exists(typo));
  EXPECT_NE(Err().find("analytcs.db"), std::string::npos) << Err();
}

// One damaged page: nothing is printed as if it were the whole store.
TEST_F(AnalyticsToolTest, ADamagedStoreIsExitThreeWithNothingPrinted) {
  {
    native::AnalyticsStore db;
    ASSERT_TRUE(db.Open(store));
    std::vector<native::AnalyticsRow> rows;
    // 204 bytes a row, so 2000 rows hold about 408,000 bytes, close to 100 blocks of 4096. The
    // damage at block 20 lands well inside the file.
    const std::string arguments = "[\"" + std::string(200, 'x') + "\"]";
    for (int i = 0; i < 2000; ++i) rows.push_back({0, i, "run", "generateLogEvent", arguments});
    ASSERT_TRUE(db.Append(rows));
  }
  // With a log left over, pages could be read from it instead of the damaged file.
  ASSERT_FALSE(std::filesystem::exists(store + "-wal")) << "closing folds the log into the file";
  {
    // Opening for both reading and writing keeps the existing contents; writing alone would
    // truncate them.
    std::fstream file(store, std::ios::in | std::ios::out | std::ios::binary);
    // Byte 81928, eight bytes into a block; the 600 bytes end at 82528, before the next block at
    // 86016.
    file.seekp(4096 * 20 + 8);
    const std::string garbage(600, '\x5a');
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }
  for (std::vector<std::string> args : {std::vector<std::string>{"list"}, {"export", "--jsonl"}, {"stats"}}) {
    EXPECT_EQ(Tool(args), 3) << args[0];
    // Rows read before the damage was met must not appear either.
    EXPECT_EQ(Out(), "") << args[0];
    EXPECT_NE(Err().find("damaged"), std::string::npos) << Err();
  }
}

// A store this user may read but not write is shown, and left as it is.
TEST_F(AnalyticsToolTest, AReadOnlyStoreCanBeInspected) {
  namespace fs = std::filesystem;
  const auto readable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const auto entered = readable | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  fs::permissions(store, readable);
  fs::permissions(folder.path(), entered);
  // Built by hand because setpriv may have to come before the tool, while Tool puts the tool
  // first.
  std::vector<std::string> args = {app_tests::BuiltProgram("twindeck-analytics"), "--file", store, "stats"};
  // Root may write anything: the tool then runs as "nobody".
  if (::geteuid() == 0)
    args.insert(args.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  const int status = app_tests::RunProgram(args, folder / "out.txt", folder / "err.txt");
  // Write permission comes back before the checks, as the clear at the end needs it.
  fs::permissions(folder.path(), fs::perms::owner_all);
  fs::permissions(store, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(status, 0) << Err();
  // Searching backwards from position 0 can match only at the start, so this asks whether the
  // output begins with the count.
  EXPECT_EQ(Out().rfind("events\t3\n", 0), 0u) << Out();
  EXPECT_EQ(Tool({"clear"}), 0) << "the owner still may";
}

}  // namespace
