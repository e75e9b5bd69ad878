/*
 * Fixes the results of the path helpers as pure text functions: no path in the table has to exist,
 * and odd input such as an empty text or a bare root has a defined answer. BrowserPathTest runs
 * once for each PathCase and compares every column. BrowserRootTest then checks that the root is
 * its own parent, which ends a walk upwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "media/path_operations.h"

namespace {

using media::PathOperations;

// Rows fill these fields by position, and all are strings, so swapped columns would still compile.
struct PathCase {
  std::string input;
  std::string upFolder;
  std::string folderName;
  std::string postfix;
  std::string extension;
};

class BrowserPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(BrowserPathTest, TextOperations) {
  const PathCase& c = GetParam();
  // The result keeps its final separator, and either slash counts. Text without a separator comes
  // back unchanged.
  EXPECT_EQ(PathOperations::UpFolder(c.input), c.upFolder);
  // Takes what follows the last separator, so "/a/b/" gives an empty name.
  EXPECT_EQ(PathOperations::FolderName(c.input, true), c.folderName);
  EXPECT_EQ(PathOperations::FolderName(c.input, false), c.folderName) << "the flag has no effect";
  // The last three characters, dot or not: "songxmp3" gives "mp3", and a shorter text comes back
  // whole.
  EXPECT_EQ(PathOperations::GetPostfixByPath(c.input), c.postfix);
  // Looks for a dot in the last part only, so "/dir.mp3/file" has no extension.
  EXPECT_EQ(PathOperations::Extension(c.input), c.extension);
}

// Columns: input, UpFolder, FolderName, GetPostfixByPath, Extension.
// clang-format off
INSTANTIATE_TEST_SUITE_P(, BrowserPathTest, ::testing::Values(
    PathCase{"/a/b/c",                       "/a/b/",              "c",                      "b/c", ""},
    PathCase{"/a/b/",                        "/a/",                "",                       "/b/", ""},
    PathCase{"/",                            "/",                  "",                       "/",   ""},
    PathCase{"C:/",                          "C:/",                "",                       "C:/", ""},
    PathCase{"/a",                           "/",                  "a",                      "/a",  ""},
    PathCase{"a",                            "a",                  "a",                      "a",   ""},
    PathCase{"",                             "",                   "",                       "",    ""},
    PathCase{"C:\\Music\\Set 1\\intro.mp3",  "C:\\Music\\Set 1\\",  "intro.mp3",              "mp3", ".mp3"},
    PathCase{"/music/mixed\\sep/x.wav",      "/music/mixed\\sep/",  "x.wav",                  "wav", ".wav"},
    PathCase{"/music/loop.WAV",              "/music/",            "loop.WAV",               "WAV", ".WAV"},
    PathCase{"/music/songxmp3",              "/music/",            "songxmp3",               "mp3", ""},
    PathCase{"/music/.hidden.mp3",           "/music/",            ".hidden.mp3",            "mp3", ".mp3"},
    PathCase{"/dir.mp3/file",                "/dir.mp3/",          "file",                   "ile", ""},
    PathCase{"/Müsik/Ünï «quoted» 'x'.mp3",  "/Müsik/",            "Ünï «quoted» 'x'.mp3",   "mp3", ".mp3"}));
// clang-format on

TEST(BrowserRootTest, BothRootsAreTheFileSystemRoot) {
  EXPECT_EQ(PathOperations::SearchRootPath(), "/");
  EXPECT_EQ(PathOperations::GetRootFolder(), "/");
  // The walk stops where UpFolder stops changing the text.
  EXPECT_EQ(PathOperations::UpFolder(PathOperations::SearchRootPath()), PathOperations::SearchRootPath());
}

}  // namespace
