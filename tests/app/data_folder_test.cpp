// A data folder that is not one stops the app at once with one clear message, before a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app_test_files.h"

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

}  // namespace
