// The remote companion writes the console's mailbox keys and reads the published state from
// the same settings file the console uses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_test_files.h"
#include "engine/store/settings_database.h"

namespace {

using app_tests::TempFolder;

class RemoteTest : public ::testing::Test {
 protected:
  int Remote(std::vector<std::string> args) {
    args.insert(args.begin(), {app_tests::BuiltProgram("twindeck-remote"), "--file", store});
    return app_tests::RunProgram(args, folder / "out.txt", folder / "err.txt");
  }
  std::string Out() const { return app_tests::ReadFile(folder / "out.txt"); }

  TempFolder folder;
  std::string store = folder / "settings.db";
};

TEST_F(RemoteTest, PressAsksForOnePressOfEachMailboxKey) {
  const std::vector<std::string> keys{"playL", "nextL", "prevL",     "playR",     "nextR",
                                      "prevR", "synh",  "crossPlus", "crossMinus"};
  for (const std::string& key : keys) {
    ASSERT_EQ(Remote({"press", key}), 0) << key;
    engine::SettingsDatabase db;
    ASSERT_TRUE(db.Open(store));
    EXPECT_EQ(db.GetInt(key), 1) << key;
    db.SetInt(key, 0);  // as the console does when it takes the press
  }
}

TEST_F(RemoteTest, CrossStepsTheCrossfaderEitherWay) {
  ASSERT_EQ(Remote({"cross", "+"}), 0);
  ASSERT_EQ(Remote({"cross", "-"}), 0);
  engine::SettingsDatabase db;
  ASSERT_TRUE(db.Open(store));
  EXPECT_EQ(db.GetInt("crossPlus"), 1);
  EXPECT_EQ(db.GetInt("crossMinus"), 1);
}

TEST_F(RemoteTest, RefusesKeysOutsideTheMailbox) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"press", "playStateR"}, {"press", "volumeLeft"}, {"press", "PlayR"}, {"cross", "0.5"}}) {
    EXPECT_EQ(Remote(args), 2) << args[1];
  }
  engine::SettingsDatabase db;
  ASSERT_TRUE(db.Open(store));
  EXPECT_TRUE(db.Entries().empty());
}

TEST_F(RemoteTest, WaitReportsAPressNobodyTookAndLeavesItPending) {
  EXPECT_EQ(Remote({"--wait", "0.05", "press", "nextR"}), 4);
  engine::SettingsDatabase db;
  ASSERT_TRUE(db.Open(store));
  EXPECT_EQ(db.GetInt("nextR"), 1);
}

TEST_F(RemoteTest, StatePrintsThePublishedKeysWithUnwrittenOnesAsZero) {
  {
    engine::SettingsDatabase db;
    ASSERT_TRUE(db.Open(store));
    db.SetInt("playStateR", 1);
    db.SetInt("playingStateR", 1);
    db.SetInt("crossFadeState", 5);
    db.SetFloat("volumeLeft", 0.8f);
    db.SetFloat("Right", 0.25f);
  }
  ASSERT_EQ(Remote({"state"}), 0);
  EXPECT_EQ(Out(),
            "playStateR 1\nplayStateL 0\nplayingStateR 1\nplayingStateL 0\nLeft 0\nRight 0.25\n"
            "crossFadeState 5\nvolumeLeft 0.8\nvolumeRight 0\n");
}

}  // namespace
