// The music library panel on the real console, as a finger and a keyboard meet it: it opens from
// the top bar, finds tracks as letters are typed, sorts by a column, and loads the selected track
// into a deck's playlist the way a file picked in the browser goes; a track whose file is gone
// says so and loads nothing; the set list is saved; Ctrl+L closes it again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app_run_support.h"
#include "app_test_files.h"
#include "support/env_scope.h"
#include "support/tagged_wav.h"

namespace {

namespace fs = std::filesystem;

TEST(LibraryPanelEndToEnd, FindSortLoadAndAMissingFile) {
  app_tests::TempFolder folder;
  // Nothing of this machine's own music: the app indexes the home's music folder.
  testing_support::EnvScope env({"HOME", "XDG_CONFIG_HOME", "XDG_MUSIC_DIR", "XDG_DATA_HOME"});
  testing_support::EnvScope::Set("HOME", folder.path());
  const std::string data = folder / "data", persistent = folder / "persistent", music = folder / "music";
  ASSERT_EQ(app_tests::MakeTinyPacks(data, folder / "packs.log", folder / "packs.err"), 0);
  fs::create_directories(music);
  ASSERT_TRUE(testing_support::WriteTaggedWav(music + "/blue.wav", {"Blue Monday", "New Order", "", "", "130"}));
  ASSERT_TRUE(testing_support::WriteTaggedWav(music + "/gone.wav", {"Monday Gone", "Nobody", "", "", "100"}));
  ASSERT_TRUE(testing_support::WriteTaggedWav(music + "/other.wav", {"Modern Love", "David Bowie", "", "", "93"}));
  // Indexed before the console starts, so the rows are there on its first frame.
  ASSERT_EQ(
      app_tests::RunProgram({app_tests::BuiltProgram("twindeck-library"), "--persistent", persistent, "scan", music},
                            folder / "scan.out", folder / "scan.err"),
      0)
      << app_tests::ReadFile(folder / "scan.err");
  fs::remove(music + "/gone.wav");

  app_tests::WriteFile(folder / "script.txt",
                       "at 0.3 tap LibraryBtn\n"
                       "at 0.5 key m\nat 0.6 key o\nat 0.7 key n\n"
                       "at 0.9 tap LibrarySortBpm\n"
                       "at 1.1 tap LibraryRow#1\n"  // Monday Gone, 100 BPM
                       "at 1.2 tap LibraryLoadLeftBtn\n"
                       "at 1.4 tap LibraryRow#2\n"  // Blue Monday, 130 BPM
                       "at 1.5 tap LibraryLoadRightBtn\n"
                       "at 1.6 tap LibraryHistoryBtn\n"
                       "at 1.8 keydown leftcontrol\nkey l\nat 1.9 keyup leftcontrol\n"
                       "at 2.2 tap LibraryRow#1\n"
                       "at 2.5 quit\n");
  const int status = app_tests::RunProgram(
      {app_tests::BuiltProgram("twindeck"), "--headless", "--fixed-dt", "--seconds", "5", "--size", "1280x720",
       "--scene", "Console", "--script", folder / "script.txt", "--data", data, "--persistent", persistent},
      folder / "out.txt", folder / "err.txt");
  const std::string log = app_tests::ReadFile(persistent + "/twindeck.log");
  EXPECT_EQ(status, 2) << "the last tap finds the closed panel's row: " << log;
  EXPECT_NE(log.find("Script line 14: the node named 'LibraryRow' is not on screen"), std::string::npos) << log;
  EXPECT_EQ(log.find("Script line 1:"), std::string::npos) << log;

  ASSERT_EQ(app_tests::RunProgram(
                {app_tests::BuiltProgram("twindeck-library"), "--persistent", persistent, "history", "--csv"},
                folder / "history.csv", folder / "history.err"),
            0);
  const std::string history = app_tests::ReadFile(folder / "history.csv");
  EXPECT_NE(history.find(",right,New Order,Blue Monday,130," + music + "/blue.wav\r\n"), std::string::npos) << history;
  EXPECT_EQ(history.find("Monday Gone"), std::string::npos) << "a missing file loads nothing: " << history;
  std::string setList;
  for (const auto& entry : fs::directory_iterator(persistent))
    if (entry.path().filename().string().starts_with("setlist-") && entry.path().extension() == ".txt")
      setList = app_tests::ReadFile(entry.path().string());
  EXPECT_NE(setList.find("  right  New Order - Blue Monday  (130 BPM)\n"), std::string::npos) << setList;
}

}  // namespace
