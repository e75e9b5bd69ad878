// The library tool indexes folders into the console's library file and prints what it finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app_test_files.h"
#include "media/library/library_database.h"
#include "support/tagged_wav.h"

namespace {

namespace fs = std::filesystem;
using app_tests::TempFolder;

class LibraryToolTest : public ::testing::Test {
 protected:
  // The files are made here and not in a constructor because ASSERT_TRUE returns from the
  // function, which a constructor does not permit.
  void SetUp() override {
    fs::create_directories(music + "/album");
    ASSERT_TRUE(testing_support::WriteTaggedWav(music + "/album/1.wav", {"Blue Monday", "New Order", "", "", "130"}));
    ASSERT_TRUE(testing_support::WriteTaggedWav(music + "/album/2.wav", {"Modern Love", "David Bowie", "", "", "93"}));
    // The file name holds a real tab, the character that also separates the columns of the output.
    ASSERT_TRUE(
        testing_support::WriteTaggedWav(music + "/tab\tname.wav", {"Monday Morning", "Someone", "", "", "120"}));
  }
  int Library(std::vector<std::string> args) {
    args.insert(args.begin(), {app_tests::BuiltProgram("twindeck-library"), "--persistent", persistent});
    return app_tests::RunProgram(args, folder / "out.txt", folder / "err.txt");
  }
  std::string Out() const { return app_tests::ReadFile(folder / "out.txt"); }
  std::string Err() const { return app_tests::ReadFile(folder / "err.txt"); }

  // The two paths below are built from this folder, so it has to be declared first.
  TempFolder folder;
  std::string music = folder / "music";
  std::string persistent = folder / "persistent";
};

TEST_F(LibraryToolTest, ScansThenSearchesAndLists) {
  ASSERT_EQ(Library({"scan", music}), 0) << Err();
  // Progress goes to standard error, which leaves standard output to the results.
  EXPECT_NE(Err().find("Indexing 3 of 3"), std::string::npos) << Err();
  EXPECT_TRUE(fs::exists(persistent + "/" + media::LibraryDatabase::kFileName));

  // Both words have to match: "Blue Monday" has "mon" but not "morn", so one song is left.
  ASSERT_EQ(Library({"search", "mon", "morn"}), 0);
  EXPECT_EQ(Out(), music + "/tab\\tname.wav\tMonday Morning\tSomeone\t120.00\t0.2\n") << "a tab in a path is escaped";
  // Tempos 130, 120 and 93 in falling order; the limit of 2 drops the 93.
  ASSERT_EQ(Library({"list", "--sort", "bpm", "--desc", "--limit", "2"}), 0);
  const std::string listed = Out();
  EXPECT_EQ(listed.substr(0, listed.find('\n')), music + "/album/1.wav\tBlue Monday\tNew Order\t130.00\t0.2");
  EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 2);

  // A rescan also drops songs whose files are gone: one of the three here.
  fs::remove(music + "/album/2.wav");
  ASSERT_EQ(Library({"scan", music}), 0);
  EXPECT_NE(Err().find("1 removed, 2 unchanged"), std::string::npos) << Err();
}

TEST_F(LibraryToolTest, ExitStatusesSayWhatHappened) {
  EXPECT_EQ(Library({"search", "anything"}), 1) << "an empty library";
  EXPECT_EQ(Library({"history", "--csv"}), 1);
  // With no history the header is still printed, ending in CR LF, though the status is 1.
  EXPECT_EQ(Out(), "time,deck,artist,title,bpm,path\r\n");
  EXPECT_EQ(Library({"scan", music, folder / "missing"}), 1) << "the folder that is there is still scanned";
  EXPECT_NE(Err().find("missing: not a folder"), std::string::npos) << Err();
  // Finding a song here shows that the missing folder did not stop the scan of the other one.
  EXPECT_EQ(Library({"search", "blue"}), 0);
  EXPECT_EQ(Library({"list", "--sort", "colour"}), 2);
  EXPECT_EQ(Library({}), 2);
  app_tests::WriteFile(persistent + "/" + media::LibraryDatabase::kFileName, std::string(4096, 'x'));
  // The same search succeeded a moment ago; now it finds nothing, because the songs went with the
  // damaged file.
  EXPECT_EQ(Library({"search", "blue"}), 1) << "a damaged library is rebuilt empty";
  EXPECT_NE(Err().find("damaged"), std::string::npos) << Err();
}

}  // namespace
