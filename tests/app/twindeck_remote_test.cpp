// The remote companion writes the console's mailbox keys and reads the published state from
// the same settings file the console uses.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app_test_files.h"
#include "engine/store/settings_database.h"
#include "engine/store/settings_store.h"

namespace {

using app_tests::TempFolder;

class RemoteTest : public ::testing::Test {
 protected:
  int Remote(std::vector<std::string> args, const std::string& out = "out.txt") {
    args.insert(args.begin(), {app_tests::BuiltProgram("twindeck-remote"), "--file", store});
    return app_tests::RunProgram(args, folder / out, folder / ("err-" + out));
  }
  int Settings(std::vector<std::string> args) {
    args.insert(args.begin(), {app_tests::BuiltProgram("twindeck-settings"), "--file", store});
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

// A press never merges with one still waiting in the slot, and --wait confirms only its own: four
// companions pressing at once, against a console that takes a press whenever there is one, make
// exactly as many moves as presses reported taken.
TEST_F(RemoteTest, PressesNeverMergeAndWaitConfirmsItsOwn) {
  {
    engine::SettingsDatabase db;
    ASSERT_TRUE(db.Open(store));
    db.SetInt("nextR", 1);  // an earlier press nobody has taken
  }
  EXPECT_EQ(Remote({"--wait", "0.1", "press", "nextR"}), 4) << "the slot is taken: no merge, no false report";

  std::atomic<bool> done{false};
  std::atomic<int> moves{0};
  std::thread console([&] {
    engine::SettingsDatabase db;
    db.Open(store);
    while (!done) moves += db.TakeInt("nextR", engine::SettingsStore::MailboxTally("nextR"));
  });
  constexpr int kCompanions = 4, kPresses = 4;
  std::atomic<int> reported{0};
  std::vector<std::thread> companions;
  for (int c = 0; c < kCompanions; ++c) {
    companions.emplace_back([&, c] {
      for (int i = 0; i < kPresses; ++i)
        if (Remote({"--wait", "10", "press", "nextR"}, "out" + std::to_string(c) + ".txt") == 0) ++reported;
    });
  }
  for (auto& t : companions) t.join();
  // Without --wait a press still waits for the slot to empty, so none is lost.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Remote({"press", "nextR"}), 0);
  engine::SettingsDatabase db;
  ASSERT_TRUE(db.Open(store));
  while (db.GetInt("nextR") != 0) std::this_thread::yield();
  done = true;
  console.join();
  EXPECT_EQ(reported, kCompanions * kPresses);
  EXPECT_EQ(moves, 1 + kCompanions * kPresses + 3);
}

// Only the console moves a damaged store aside; the tools say so and leave it, and a read-only
// store cannot be pressed into.
TEST_F(RemoteTest, ToolsReportADamagedStoreAndLeaveIt) {
  {
    std::ofstream out(store, std::ios::binary);
    for (int i = 0; i < 5000; ++i) out.put(static_cast<char>((i * 131 + 7) & 0xff));
  }
  EXPECT_EQ(Remote({"state"}), 3);
  EXPECT_EQ(Remote({"press", "playR"}), 3);
  EXPECT_EQ(Settings({"list"}), 3);
  EXPECT_EQ(Settings({"set", "vol", "1"}), 3);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    files += entry.path().filename().string().rfind("settings.db", 0) == 0;
  EXPECT_EQ(files, 1) << "nothing moved aside";
  EXPECT_EQ(std::filesystem::file_size(store), 5000u);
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

// A press not taken within --wait is taken back, so a console started later does not perform
// it; a press the console took at the last moment is not undone.
TEST_F(RemoteTest, WaitWithdrawsAPressNobodyTook) {
  EXPECT_EQ(Remote({"--wait", "0.05", "press", "nextR"}), 4);
  engine::SettingsDatabase db;
  ASSERT_TRUE(db.Open(store));
  EXPECT_EQ(db.GetInt("nextR"), 0);
  EXPECT_EQ(db.TakeInt("nextR"), 0) << "nothing left for the console";

  const std::string tally = engine::SettingsStore::MailboxTally("prevR");
  int before = -1;
  ASSERT_EQ(db.OfferInt("prevR", 1, tally, &before), engine::SettingsDatabase::Offer::Written);
  ASSERT_EQ(db.TakeInt("prevR", tally), 1);
  ASSERT_EQ(db.OfferInt("prevR", 1, tally, &before), engine::SettingsDatabase::Offer::Written);
  EXPECT_EQ(db.WithdrawInt("prevR", tally, before - 1), engine::SettingsDatabase::Withdrawal::Taken);
  EXPECT_EQ(db.GetInt("prevR"), 1) << "a press of someone else is left alone";
  EXPECT_EQ(db.WithdrawInt("prevR", tally, before), engine::SettingsDatabase::Withdrawal::Withdrawn);
  EXPECT_EQ(db.GetInt("prevR"), 0);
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
