/*
 * Scans small music folders into a new database, then compares the returned counts and the stored
 * tracks with what lies on disk. Most tests share one fixture, whose Scan builds another scanner
 * over the same database, so what a later scan knows of an earlier one comes from the stored rows.
 * The rescan table instead gives each case its own folder and database and makes one change
 * between two scans. The remaining tests cover odd files and links, a music folder that must stay
 * as it was, and a cancelled scan.
 */
#include "media/library/library_scanner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "media/library/library_database.h"
#include "support/tagged_wav.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Tags;
using testing_support::WriteTaggedWav;

class LibraryScannerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(music);
    ASSERT_TRUE(db.Open(folder / "library.db"));
  }
  media::ScanResult Scan() { return media::LibraryScanner(db).Scan({music}); }
  // A path without a row gives "<missing>" instead of dereferencing an empty result, so a failed
  // lookup shows up as a plain string mismatch.
  std::string Title(const std::string& path) {
    const auto track = db.FindPath(path);
    return track ? track->title : "<missing>";
  }

  testing_support::TempFolder folder;
  std::string music = folder / "music";
  media::LibraryDatabase db;
};

TEST_F(LibraryScannerTest, ReadsTagsAndFallsBackToTheFileName) {
  ASSERT_TRUE(WriteTaggedWav(music + "/a.wav", {"Enjoy", "Depeche Mode", "Violator", "Synth", "113.5", "Am"}, 1.0));
  fs::create_directories(music + "/sub");
  ASSERT_TRUE(WriteTaggedWav(music + "/sub/untitled song.wav", {}));
  std::ofstream(music + "/notes.txt") << "not audio";
  std::ofstream(music + "/loud.MP3") << "the decks play lower-case names only";

  const auto result = Scan();
  // Four files lie on disk and two count: notes.txt and loud.MP3 are passed over by their endings,
  // while the one in sub is found because the scan goes into subfolders.
  EXPECT_EQ(result.files, 2);
  EXPECT_EQ(result.added, 2);
  const auto track = db.FindPath(music + "/a.wav");
  ASSERT_TRUE(track);
  EXPECT_EQ(track->title, "Enjoy");
  EXPECT_EQ(track->artist, "Depeche Mode");
  EXPECT_EQ(track->album, "Violator");
  EXPECT_EQ(track->genre, "Synth");
  EXPECT_EQ(track->key, "Am");
  EXPECT_DOUBLE_EQ(track->bpm, 113.5);
  EXPECT_NEAR(track->durationSeconds, 1.0, 0.01);
  EXPECT_TRUE(track->tagsRead);
  EXPECT_EQ(Title(music + "/sub/untitled song.wav"), "untitled song");
}

struct RescanCase {
  const char* name;
  std::function<void(const std::string& music)> change;
  // Counts a case leaves out are zero and are compared too, so {.unchanged = 2} also demands that
  // nothing was added, updated, removed or failed.
  media::ScanResult expected;                               // added, updated, removed, unchanged
  std::vector<std::pair<std::string, std::string>> titles;  // file -> title after, "<missing>" for none
  bool needsPermissions = false;
};

// Two files indexed, then one change, then a rescan.
TEST_F(LibraryScannerTest, RescanReadsOnlyWhatChanged) {
  // A track is known by its path, so renaming one.wav to uno.wav counts as one removed and one
  // added, not as an update. A subfolder that is gone loses its track, but one that cannot be read
  // counts as one failure and its track keeps its row. With the whole music folder gone every
  // count is zero, unchanged included.
  const std::vector<RescanCase> cases{
      {"nothing", [](const std::string&) {}, {.unchanged = 2}, {{"one.wav", "One"}, {"two.wav", "Two"}}},
      {"new",
       [](const std::string& m) { WriteTaggedWav(m + "/three.wav", {"Three"}); },
       {.added = 1, .unchanged = 2},
       {{"three.wav", "Three"}}},
      {"changed",
       [](const std::string& m) { WriteTaggedWav(m + "/one.wav", {"One, remastered"}); },
       {.updated = 1, .unchanged = 1},
       {{"one.wav", "One, remastered"}, {"two.wav", "Two"}}},
      {"touched",
       [](const std::string& m) {
         // The content stays the same and only the modification time moves, by 5 s; that alone
         // makes the file count as updated.
         const auto file = m + "/sub/two.wav";
         fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
       },
       {.updated = 1, .unchanged = 1},
       {{"two.wav", "Two"}}},
      {"removed",
       [](const std::string& m) { fs::remove(m + "/one.wav"); },
       {.removed = 1, .unchanged = 1},
       {{"one.wav", "<missing>"}, {"two.wav", "Two"}}},
      {"renamed",
       [](const std::string& m) { fs::rename(m + "/one.wav", m + "/uno.wav"); },
       {.added = 1, .removed = 1, .unchanged = 1},
       {{"one.wav", "<missing>"}, {"uno.wav", "One"}}},
      {"folder removed",
       [](const std::string& m) { fs::remove_all(m + "/sub"); },
       {.removed = 1, .unchanged = 1},
       {{"sub/two.wav", "<missing>"}}},
      // A disk that is gone is not a collection that was deleted.
      {"music folder gone", [](const std::string& m) { fs::remove_all(m); }, {}, {{"one.wav", "One"}}},
      {"unreadable new file",
       [](const std::string& m) {
         WriteTaggedWav(m + "/secret.wav", {"Secret"});
         chmod((m + "/secret.wav").c_str(), 0);
       },
       {.unchanged = 2, .failed = 1},
       {{"secret.wav", "<missing>"}},
       true},
      {"unreadable folder keeps its tracks",
       [](const std::string& m) { chmod((m + "/sub").c_str(), 0); },
       {.unchanged = 1, .failed = 1},
       {{"sub/two.wav", "Two"}},
       true},
  };
  for (const RescanCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsPermissions && geteuid() == 0) continue;  // root reads everything
    testing_support::TempFolder place;
    const std::string root = place / "music";
    fs::create_directories(root + "/sub");
    ASSERT_TRUE(WriteTaggedWav(root + "/one.wav", {"One"}));
    ASSERT_TRUE(WriteTaggedWav(root + "/sub/two.wav", {"Two"}));
    media::LibraryDatabase library;
    ASSERT_TRUE(library.Open(place / "library.db"));
    media::LibraryScanner scanner(library);
    ASSERT_EQ(scanner.Scan({root}).added, 2);

    c.change(root);
    const auto result = scanner.Scan({root});
    // Puts back the rights the unreadable folder case took, so that sub can be listed and emptied
    // again. In the cases that removed sub this call fails and its result is dropped.
    chmod((root + "/sub").c_str(), 0755);
    EXPECT_EQ(result.added, c.expected.added);
    EXPECT_EQ(result.updated, c.expected.updated);
    EXPECT_EQ(result.removed, c.expected.removed);
    EXPECT_EQ(result.unchanged, c.expected.unchanged);
    EXPECT_EQ(result.failed, c.expected.failed);
    EXPECT_FALSE(result.cancelled);
    for (const auto& [file, title] : c.titles) {
      // The table may say two.wav for short, though the file lies in sub; other names are taken
      // relative to the music folder as they stand.
      const auto track = library.FindPath(root + "/" + (file == "two.wav" ? "sub/two.wav" : file));
      EXPECT_EQ(track ? track->title : "<missing>", title) << file;
    }
  }
}

TEST_F(LibraryScannerTest, SurvivesHostileFolders) {
  fs::create_directories(music + "/a");
  ASSERT_TRUE(WriteTaggedWav(music + "/a/song.wav", {"Tab\there\nnewline\x01"}));
  fs::create_directory_symlink("..", music + "/a/loop");           // a loop
  fs::create_directory_symlink(music + "/a", music + "/again");    // the same folder twice
  fs::create_symlink(music + "/a/song.wav", music + "/link.wav");  // the same file twice
  fs::create_symlink(music + "/nowhere.wav", music + "/dangling.wav");
  std::ofstream(music + "/empty.mp3");                                // NOLINT(bugprone-unused-raii): 0 bytes
  std::ofstream(music + "/garbage.mp3") << "this is not MP3 at all";  // not audio
  ASSERT_TRUE(WriteTaggedWav(music + "/name \xe9\xff.wav", {}));      // not UTF-8

  // The links lead to a file or folder that is reached anyway, or to nothing, so none of them adds
  // to the count.
  const auto result = Scan();
  EXPECT_EQ(result.files, 4) << "song once, empty, garbage, the odd name";
  // Of the ways to reach the song, through a, again and link.wav, the row must carry the plain
  // path.
  const auto song = db.FindPath(music + "/a/song.wav");
  ASSERT_TRUE(song);
  // The tab and the line break each come out as one space, while the \x01 at the end leaves
  // nothing behind.
  EXPECT_EQ(song->title, "Tab here newline");
  const auto empty = db.FindPath(music + "/empty.mp3");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->durationSeconds, 0.0);
  EXPECT_EQ(empty->title, "empty");
  const auto odd = db.FindPath(music + "/name \xe9\xff.wav");
  ASSERT_TRUE(odd) << "the path is kept byte for byte";
  // The bytes E9 and FF are not valid UTF-8 here, so each becomes its own U+FFFD, which is EF BF
  // BD in UTF-8. Only the title changes, since the path has to keep naming the file.
  EXPECT_EQ(odd->title, "name \xEF\xBF\xBD\xEF\xBF\xBD");
  // Files that gave no tags or length count as unchanged too, so they are not taken up anew by
  // each scan.
  EXPECT_EQ(Scan().unchanged, 4);
}

TEST_F(LibraryScannerTest, WritesNothingIntoTheMusicFolder) {
  ASSERT_TRUE(WriteTaggedWav(music + "/a.wav", {"A"}));
  const auto before = fs::last_write_time(music + "/a.wav");
  Scan();
  std::vector<std::string> names;
  // The database lies beside the music folder, not in it, so a.wav has to be the only entry.
  for (const auto& entry : fs::directory_iterator(music)) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"a.wav"});
  EXPECT_EQ(fs::last_write_time(music + "/a.wav"), before);
}

TEST_F(LibraryScannerTest, CancelledScanKeepsWhatItStored) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(WriteTaggedWav(music + "/" + std::to_string(i) + ".wav", {}));
  std::stop_source stop;
  // The stop is requested before the scan begins, so the outcome does not hang on timing: nothing
  // is stored, and the later scan without a token adds all 3.
  stop.request_stop();
  const auto result = media::LibraryScanner(db).Scan({music}, stop.get_token());
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(db.Count(""), 0);
  EXPECT_EQ(Scan().added, 3) << "the next scan does the rest";
}

}  // namespace
