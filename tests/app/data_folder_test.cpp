// A data folder that is not one stops the app at once with one clear message, before a window.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app_test_files.h"
#include "support/velto_config_files.h"

namespace {

TEST(DataFolderTest, WrongDataFolderStopsWithOneMessage) {
  app_tests::TempFolder folder;
  std::ofstream(folder / "file.txt") << "not a folder";
  std::filesystem::create_directories(folder / "builds-only");
  std::ofstream(folder / "builds-only/velto_builds.txt") << "{}";
  // Not a folder is bad usage; a folder without either configuration file is a reading error.
  const std::vector<std::pair<std::string, int>> cases = {
      {folder / "missing", 2}, {folder / "file.txt", 2}, {folder.path(), 3}, {folder / "builds-only", 3}};
  for (const auto& [data, expected] : cases) {
    SCOPED_TRACE(data);
    const int status = app_tests::RunProgram({app_tests::BuiltProgram("twindeck"), "--headless", "--fixed-dt",
                                              "--frames", "600", "--data", data, "--persistent", folder / "persistent"},
                                             folder / "out.txt", folder / "err.txt");
    EXPECT_EQ(status, expected);
    const std::string err = app_tests::ReadFile(folder / "err.txt");
    EXPECT_NE(err.find("the data folder " + data), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

// A FIFO or a folder in place of a configuration file is a reading error, never a wait.
TEST(DataFolderTest, AConfigurationFileThatIsNoFileIsAReadingError) {
  app_tests::TempFolder folder;
  testing_support::CopyVeltoConfig(folder / "data");
  std::filesystem::remove(folder / "data/velto_project.txt");
  ASSERT_EQ(::mkfifo((folder / "data/velto_project.txt").c_str(), 0600), 0);
  std::filesystem::remove(folder / "data/velto_builds.txt");
  std::filesystem::create_directory(folder / "data/velto_builds.txt");
  const int status = app_tests::RunProgram({app_tests::BuiltProgram("twindeck"), "--headless", "--fixed-dt", "--frames",
                                            "600", "--data", folder / "data", "--persistent", folder / "persistent"},
                                           folder / "out.txt", folder / "err.txt");
  EXPECT_EQ(status, 3);
  EXPECT_NE(app_tests::ReadFile(folder / "err.txt").find("File reading error! Message: "), std::string::npos)
      << app_tests::ReadFile(folder / "err.txt");
}

}  // namespace
