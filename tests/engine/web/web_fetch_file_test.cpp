/*
 * Checks fetches of local files: which address forms reach a file, how unusual names are treated,
 * and what each failure reports. Every test works in its own temporary folder, writes files there,
 * and uses a helper that steps frames until the fetch has ended, so results are read only from
 * finished fetches. Several messages are compared word for word, so changing their wording breaks
 * these tests.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/web/web_fetch.h"
#include "engine/web/web_system.h"
#include "frame_steps.h"

namespace {

namespace fs = std::filesystem;
using engine::WebFetch;

class WebFetchFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, which is why it gets the string's own writable
    // buffer.
    std::string pattern = (fs::temp_directory_path() / "webfetch-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    // Gives the owner full access to the folder again before deleting it. The error code keeps a
    // failed cleanup from throwing.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }

  // Names are taken as UTF-8. The temporary stream closes at the end of its statement, so the
  // content is on disk before the path is returned.
  std::string Write(const std::string& name, const std::string& content) {
    const fs::path path = fs::path(dir_) / fs::u8path(name);
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

  // Fetches `address` frame by frame to its end.
  WebFetch Fetch(const std::string& address) {
    WebFetch fetch(address);
    // An ASSERT would not compile here, since it returns without a value; a fetch that never ends
    // is reported and still returned.
    EXPECT_TRUE(web_test::StepFramesUntilDone(web_, fetch)) << address;
    return fetch;
  }

  engine::WebSystem web_;
  std::string dir_;
};

TEST_F(WebFetchFileTest, ReadsTextAndBinaryBytesWithFullProgress) {
  // An explicit length carries the string past the zero byte after RIFF, where a plain literal
  // would stop.
  const std::string binary("RIFF\0\x01\xff\x80tail", 11);
  const std::string path = Write("clip.wav", binary);

  WebFetch fetch = Fetch("file://" + path);
  EXPECT_EQ(fetch.error(), "");
  ASSERT_EQ(fetch.bytes().size(), binary.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(fetch.bytes().data()), fetch.bytes().size()), binary);
  EXPECT_EQ(fetch.text(), binary);
  EXPECT_EQ(fetch.progress(), 1.0);
  // A file has no HTTP status, so the code stays 0 even on success.
  EXPECT_EQ(fetch.responseCode(), 0);

  WebFetch empty = Fetch("file://" + Write("empty.txt", ""));
  // An empty file is a success with an empty body, not an error.
  EXPECT_EQ(empty.error(), "");
  EXPECT_EQ(empty.text(), "");
}

// The track loader tries "file://" + path, then "file:///" + path, then the bare path; all three
// reach the file, as does the localhost form. The browser's first try, "file: //", is malformed.
TEST_F(WebFetchFileTest, AddressFormsOfALocalPath) {
  const std::string path = Write("track.mp3", "mp3 bytes");
  struct Case {
    std::string address;
    bool succeeds;
  };
  const Case cases[] = {
      {"file://" + path, true},          {"file:///" + path, true},  {path, true},         {"FILE://" + path, true},
      {"file://localhost" + path, true}, {"file: //" + path, false}, {"file: //x", false},
  };
  for (const auto& c : cases) {
    WebFetch fetch = Fetch(c.address);
    if (c.succeeds) {
      EXPECT_EQ(fetch.error(), "") << c.address;
      EXPECT_EQ(fetch.text(), "mp3 bytes") << c.address;
    } else {
      EXPECT_NE(fetch.error(), "") << c.address;
      EXPECT_EQ(fetch.text(), "") << c.address;
    }
  }
  EXPECT_EQ(Fetch("file: //x").error(), "URL using bad/illegal format or missing URL");
}

TEST_F(WebFetchFileTest, RawPathsWithAwkwardCharacters) {
  // In a URL, # starts a fragment, ? a query and % an escape. Here they belong to the file name,
  // and "literal%20.mp3" must not be read as a name with a space.
  const std::string names[] = {
      "Set 1 intro.mp3", "hash#1.wav",    "what?.mp3",          "100%.mp3",  "literal%20.mp3",
      "it's \"q\".mp3",  "a+b&c=d;e.mp3", "Ünïcødé ♪ 音楽.mp3", "dots..mp3",
  };
  for (const auto& name : names) {
    // The body repeats the name, so opening a different file would show.
    const std::string path = Write(name, "body of " + name);
    WebFetch fetch = Fetch("file://" + path);
    EXPECT_EQ(fetch.error(), "") << name;
    EXPECT_EQ(fetch.text(), "body of " + name) << name;
  }
  // An already percent-encoded address still finds a file whose raw name does not exist.
  Write("two words.mp3", "encoded");
  EXPECT_EQ(Fetch("file://" + dir_ + "/two%20words.mp3").text(), "encoded");
  // Folders in the path with the same characters.
  fs::create_directories(fs::path(dir_) / "My Music #2");
  const std::string nested = Write("My Music #2/song.wav", "nested");
  EXPECT_EQ(Fetch("file://" + nested).text(), "nested");
}

TEST_F(WebFetchFileTest, FailuresNameTheProblem) {
  const std::string missing = dir_ + "/missing.mp3";
  WebFetch gone = Fetch("file://" + missing);
  EXPECT_EQ(gone.error(), "Couldn't open file " + missing);
  // Progress ends at 1 for a failed fetch too, so it says nothing about success.
  EXPECT_EQ(gone.progress(), 1.0);

  WebFetch folder = Fetch("file://" + dir_);
  EXPECT_EQ(folder.error(), "Couldn't read a file:// file: " + dir_ + " is a folder");

  if (geteuid() != 0) {  // root reads every file
    const std::string locked = Write("locked.mp3", "secret");
    // Only the file loses its permissions. Deleting it depends on the folder, so TearDown can
    // still remove it.
    fs::permissions(locked, fs::perms::none);
    EXPECT_EQ(Fetch("file://" + locked).error(), "Couldn't open file " + locked);
  }

  EXPECT_NE(Fetch("ftp://127.0.0.1/x").error(), "");
  // A fetch without a request is done from the start, so waiting for it cannot hang.
  WebFetch none;
  EXPECT_TRUE(none.isDone());
  EXPECT_EQ(none.error(), "No request");
}

}  // namespace
