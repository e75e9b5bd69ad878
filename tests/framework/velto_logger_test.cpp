/*
 * Most tests push lines into VeltoLogger::HandleLog and read them back from two static lists of
 * VeltoLoggerConsole, one with an entry per line and one where equal lines are merged and counted.
 * The last two enter through a logger object instead and compare the log output with what reached
 * the lists. Lists and console flags are static and outlive a test, so the fixture resets them
 * before and after each one.
 */
#include "framework/velto_logger.h"

#include <gtest/gtest.h>

#include "config_test_support.h"
#include "engine/core/log.h"
#include "framework/velto_logger_console.h"

namespace {

using framework::LogKind;
using framework::VeltoLogger;
using framework::VeltoLoggerConsole;

class HandleLogTest : public ::testing::Test {
 protected:
  void SetUp() override { VeltoLoggerConsole::ResetState(); }
  void TearDown() override { VeltoLoggerConsole::ResetState(); }
  // The pointer is still null after a reset, so call this and Collapsed() only once a line has
  // been collected.
  static const std::vector<VeltoLoggerConsole::Log>& Logs() { return *VeltoLoggerConsole::logs; }
  static const std::vector<VeltoLoggerConsole::Log>& Collapsed() { return *VeltoLoggerConsole::collapsedLogs; }
};

TEST_F(HandleLogTest, BothListsKeepTheirNewestThirtyEntries) {
  for (int i = 0; i < 31; ++i) VeltoLogger::HandleLog("line " + std::to_string(i), "", LogKind::Info);
  ASSERT_EQ(Logs().size(), 30u);
  EXPECT_EQ(Logs().front().message, "line 1");
  EXPECT_EQ(Logs().back().message, "line 30");
  ASSERT_EQ(Collapsed().size(), 30u);
  EXPECT_EQ(Collapsed().front().message, "line 1");
}

TEST_F(HandleLogTest, RepeatedLinesCollapseWithTheirCountInTheFullList) {
  VeltoLogger::HandleLog("[2026-12-24 10:00:00] again", "", LogKind::Warning);
  VeltoLogger::HandleLog("other", "", LogKind::Info);
  VeltoLogger::HandleLog("[2026-12-24 10:00:05] again", "", LogKind::Error);
  VeltoLogger::HandleLog("again", "at frame 2", LogKind::Info);  // another stack trace: another entry
  VeltoLogger::HandleLog("[2026-12-24 10:00:09] again", "", LogKind::Warning);
  EXPECT_EQ(Logs().size(), 5u);
  // Lines one, three and five share the text "again" and an empty stack trace once the stamp is
  // cut off, so five lines give three entries.
  ASSERT_EQ(Collapsed().size(), 3u);
  EXPECT_EQ(Collapsed()[0].message, "again");
  EXPECT_EQ(Collapsed()[0].logCount, 3);
  EXPECT_EQ(Collapsed()[0].timestamp, "[2026-12-24 10:00:00] ");  // the first line's
  // The Error in between neither splits the entry nor leaves its own type in it.
  EXPECT_EQ(Collapsed()[0].type, LogKind::Warning);
  EXPECT_EQ(Collapsed()[1].logCount, 1);
  EXPECT_EQ(Collapsed()[2].stackTrace, "at frame 2");
  for (const auto& e : Logs()) EXPECT_EQ(e.logCount, 1);
}

TEST_F(HandleLogTest, CountsOnlyWhatTheFullListStillHolds) {
  for (int i = 0; i < 30; ++i) VeltoLogger::HandleLog("same", "", LogKind::Info);
  EXPECT_EQ(Collapsed()[0].logCount, 30);
  VeltoLogger::HandleLog("same", "", LogKind::Info);  // the oldest left first
  // The 31st line pushes one "same" out before the count is taken: 30 - 1 + 1 = 30.
  EXPECT_EQ(Collapsed()[0].logCount, 30);
  VeltoLogger::HandleLog("new", "", LogKind::Info);
  // The full list now holds 29 of these lines.
  EXPECT_EQ(Collapsed()[0].logCount, 30);  // untouched: only the new line's entry is updated
  EXPECT_EQ(Collapsed()[1].logCount, 1);
}

TEST_F(HandleLogTest, ATimeStampNeedsTheWholeStampAndTwoMoreCharacters) {
  struct Case {
    std::string line, timestamp, message;
  };
  // The fourth row shows that the stamp is rebuilt, not cut out of the line: parentheses and dash
  // come back as brackets and a space. A rejected stamp stays in the message.
  const std::vector<Case> cases = {
      {"[2026-12-24 10:00:00", "", "[2026-12-24 10:00:00"},          // 20 characters
      {"[2026-12-24 10:00:00]", "", "[2026-12-24 10:00:00]"},        // 21
      {"[2026-12-24 10:00:00] ", "[2026-12-24 10:00:00] ", ""},      // 22
      {"(2026-12-24 10:00:00)-ok", "[2026-12-24 10:00:00] ", "ok"},  // 0, 20 and 21 are not examined
      {"[2026-13-24 10:00:00] no", "", "[2026-13-24 10:00:00] no"},  // month 13
      {"[2026-12-24 10:00] short", "", "[2026-12-24 10:00] short"}, {"plain", "", "plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    VeltoLoggerConsole::ClearLogs();
    VeltoLogger::HandleLog(c.line, "", LogKind::Info);
    EXPECT_EQ(Logs().back().timestamp, c.timestamp);
    EXPECT_EQ(Logs().back().message, c.message);
  }
}

TEST_F(HandleLogTest, LoggersTagTheirLinesAndFeedTheListsDirectlyWhileTheHostStarts) {
  framework_test::LogLines log;
  const auto logger = VeltoLogger::GetInstance("Tag:");
  logger->Log("before");
  EXPECT_FALSE(VeltoLoggerConsole::logs);  // no host starting, no console: nothing collected
  VeltoLoggerConsole::customCodeEnable = true;
  logger->LogWarning("starting");
  logger->LogException(std::runtime_error("boom"));
  // From here on a line still reaches the log but is no longer put into the lists directly, hence
  // four log lines and two entries.
  VeltoLoggerConsole::customCodeIsInit = true;
  logger->LogError("started");
  // The exception's text carries no tag.
  EXPECT_EQ(log.all, (std::vector<std::string>{"Tag: before", "Tag: starting", "boom", "Tag: started"}));
  ASSERT_EQ(Logs().size(), 2u);
  EXPECT_EQ(Logs()[0].message, "Tag: starting");
  EXPECT_EQ(Logs()[0].type, LogKind::Warning);
  EXPECT_EQ(Logs()[1].message, "boom");
  EXPECT_EQ(Logs()[1].type, LogKind::Exception);
}

TEST_F(HandleLogTest, InADevelopmentBuildAConsoleWithTimeStampsGetsStampedLinesAndSplitsThem) {
  setenv("TWINDECK_DEVELOPMENT", "1", 1);
  framework_test::LogLines log;
  VeltoLoggerConsole::timestampLines = true;  // a live console with useTimestamp on
  VeltoLoggerConsole::customCodeEnable = true;
  // This name already ends in a space and "Tag:" in the test above does not, yet both give exactly
  // one space.
  VeltoLogger::GetInstance("Tag: ")->Log("stamped");
  unsetenv("TWINDECK_DEVELOPMENT");
  ASSERT_EQ(log.all.size(), 1u);
  EXPECT_EQ(log.all[0].front(), '[');
  // The clock's value is unknown, so only the fixed parts are compared: '[' at 0, ']' at 20, a
  // space at 21.
  EXPECT_EQ(log.all[0].substr(20), "] Tag: stamped");
  EXPECT_EQ(Logs().back().message, "Tag: stamped");
  EXPECT_EQ(Logs().back().timestamp, log.all[0].substr(0, 22));
}

}  // namespace
