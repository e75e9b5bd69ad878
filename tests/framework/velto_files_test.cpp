/*
 * Creates and deletes files through the real file system and checks both what is left on disk and
 * what was logged. The fixture gives each test its own path under the system's temporary
 * directory, built from the process id and the test name, and collects published log texts in a
 * list while the test runs. Tests then compare the last collected line, or an empty list, with the
 * state of the folder.
 */
#include "framework/velto_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"

namespace {

namespace fs = std::filesystem;
using framework::VeltoFiles;

class VeltoFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetEchoToStderr(false);
    // The folder is named here but not created, so a test can see missing parents being made.
    // Tests that need it first call create_directories themselves.
    folder = fs::temp_directory_path() / ("velto-files-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a run that ended early may have left a folder with this name.
    fs::remove_all(folder);
    handle = engine::Log::messageReceived.Subscribe(
        [this](const std::string& text, const std::string&, engine::LogLevel) { lines.push_back(text); });
  }
  void TearDown() override {
    // The handler captures this fixture and appends to lines, so it is dropped before the fixture
    // goes away.
    handle.Reset();
    fs::remove_all(folder);
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path folder;
  std::vector<std::string> lines;
  engine::Subscription handle;
};

TEST_F(VeltoFilesTest, CreateMakesMissingFoldersAndReplacesWholeFiles) {
  const fs::path nested = folder / "a" / "b";
  VeltoFiles::Create(nested.string(), "notes.txt", "Grüße\n");
  EXPECT_EQ(Read(nested / "notes.txt"), "Grüße\n") << "UTF-8 without a byte-order mark";
  VeltoFiles::Create(nested.string(), "notes.txt", "second");
  EXPECT_EQ(Read(nested / "notes.txt"), "second");
  // Counts the entries of the folder. Exactly one means that both writes left nothing but
  // notes.txt.
  EXPECT_EQ(std::distance(fs::directory_iterator(nested), fs::directory_iterator()), 1) << "no temporary file left";
  EXPECT_EQ(lines.back(), "VeltoFiles: Created file: " + (nested / "notes.txt").string());
}

// Links planted at every name the temporary file could once be predicted to have.
TEST_F(VeltoFilesTest, CreateNeverWritesThroughAPlantedLink) {
  fs::create_directories(folder / "outside");
  std::ofstream(folder / "outside" / "victim") << "keep me";
  for (int i = 0; i < 64; ++i)
    fs::create_symlink(folder / "outside" / "victim",
                       folder / (".notes.txt.tmp-" + std::to_string(::getpid()) + "-" + std::to_string(i)));
  VeltoFiles::Create(folder.string(), "notes.txt", "mine");
  EXPECT_EQ(Read(folder / "outside" / "victim"), "keep me");
  // symlink_status does not follow links, so a link standing at notes.txt would fail here even if
  // it led to a regular file.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / "notes.txt")));
  EXPECT_EQ(Read(folder / "notes.txt"), "mine");
}

TEST_F(VeltoFilesTest, CreateRefusesNamesThatLeaveTheFolderAndReportsFailures) {
  fs::create_directories(folder);
  // The explicit length 3 keeps the zero byte inside the name. Built from the literal alone, the
  // string would end at "a", which is an ordinary name.
  const std::vector<std::string> names = {"", ".", "..", "../escape.txt", "sub/file.txt", std::string("a\0b", 3)};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    lines.clear();
    EXPECT_THROW(VeltoFiles::Create(folder.string(), name, "x"), framework::VeltoFilesError);
    EXPECT_TRUE(lines.empty()) << "nothing is logged as created";
  }
  EXPECT_TRUE(fs::is_empty(folder));
  // "../escape.txt" would land beside the test folder, where the emptiness check above cannot see
  // it.
  EXPECT_FALSE(fs::exists(folder.parent_path() / "escape.txt"));
  // A folder that cannot be made (a file stands in its place) is the caller's error.
  std::ofstream(folder / "plain") << "x";
  EXPECT_THROW(VeltoFiles::Create((folder / "plain").string(), "f.txt", "x"), framework::VeltoFilesError);
}

TEST_F(VeltoFilesTest, DeleteRemovesFilesOnlyAndWarnsOtherwise) {
  fs::create_directories(folder / "keep");
  std::ofstream(folder / "keep" / "inside.txt") << "x";
  std::ofstream(folder / "gone.txt") << "x";
  VeltoFiles::Delete((folder / "gone.txt").string());
  EXPECT_FALSE(fs::exists(folder / "gone.txt"));
  EXPECT_EQ(lines.back(), "VeltoFiles: " + (folder / "gone.txt").string() + " deleted successfully!");
  // The same path again: now that the file is gone, the call must log the other message and not
  // throw.
  VeltoFiles::Delete((folder / "gone.txt").string());
  EXPECT_EQ(lines.back(), "VeltoFiles: " + (folder / "gone.txt").string() + " not found!");
  VeltoFiles::Delete((folder / "keep").string());
  EXPECT_TRUE(fs::exists(folder / "keep" / "inside.txt")) << "a folder is never removed";
}

}  // namespace
