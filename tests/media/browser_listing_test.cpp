/*
 * Checks what the two browser dialogs list and where they end up when a folder cannot be read. The
 * fixture fills one folder with awkward files, links and a pipe, and ExpectListing compares a
 * dialog's rows with the flags in FileCases, so a new file name needs only a new row there. The
 * other tests move a dialog with DirLoad or clicks, then check its current folder, its notice and
 * the log. Refusals come either from real permission bits under Unprivileged or from Refusing,
 * which works for any user.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "browser_fixture.h"
#include "engine/ui/font_cache.h"
#include "engine/ui/label.h"
#include "media/folder_listing.h"

namespace {

namespace fs = std::filesystem;
using browser_test::BrowserWorld;
using browser_test::Entry;
using media::UIOpenFileDialog;
using media::UIOpenFileDialogClassic;

// SetUp creates a file from each name and size; the two flags are only what the tests expect.
struct FileCase {
  std::string name;
  std::uintmax_t bytes;
  bool classic;      // listed by UIOpenFileDialogClassic
  bool selfLoading;  // listed by UIOpenFileDialog
};

// The filters of both variants over one folder of awkward files.
const std::vector<FileCase>& FileCases() {
  // The size limit is inclusive: 38,000,000 bytes are listed and 38,000,001 are not. Extensions
  // are matched with their case, so upper.MP3 appears in neither dialog.
  static const std::vector<FileCase> cases{
      {"a.mp3", 100, true, true},
      {"b.wav", 100, true, true},
      {"upper.MP3", 100, false, false},
      {"upper.WAV", 100, false, false},
      {"exact.wav", 38'000'000, true, true},
      {"over.wav", 38'000'001, false, false},
      {"exact.mp3", 38'000'000, true, true},
      {"over.mp3", 38'000'001, false, false},
      {".hidden.mp3", 100, true, true},  // the dot rule is for folders only
      {"songxmp3", 100, false, true},    // only the last three characters count for the self-loading one
      {"notes.txt", 100, false, false},
      {"no extension", 100, false, false},
      {"Set 'one' \"two\" – Ünïcødé ♫.mp3", 100, true, true},
      {"empty.wav", 0, true, true},
  };
  return cases;
}

class BrowserListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const FileCase& c : FileCases()) b.File(c.name, c.bytes);
    b.Folder("Set 1");
    b.Folder("Ünïcødé folder");
    b.Folder(".thumbnails");
    // Creates both levels; the listing is expected to leave out .git because of its leading dot.
    b.Folder(".git/objects");
    fs::create_symlink("loop", b.dir / "loop");  // a link to itself never resolves
    // The name passes the filter but the target is missing, so the entry must be left out without
    // ending the listing.
    fs::create_symlink("nowhere.mp3", b.dir / "dangling.mp3");
    fs::create_directory_symlink(b.dir.path(), b.dir / "again");  // a folder reached twice
    mkfifo((b.dir / "pipe.wav").c_str(), 0600);                   // reading it would block
  }

  // Checks the folder's entries: folders first (in any order the file system gives), then the
  // accepted files; the up entry, if any, before both.
  template <typename Dialog>
  void ExpectListing(bool classic) {
    auto& dialog = b.Open<Dialog>();
    dialog.DirLoad(b.dir.path());
    std::vector<Entry> entries = BrowserWorld::Entries(dialog);
    // Must be an ASSERT, because front() on an empty vector is undefined.
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front().label, "...");
    // Taken out so that the up entry is not judged as a folder below.
    entries.erase(entries.begin());

    std::vector<std::string> folders, files;
    for (const Entry& e : entries) {
      // Only the icon tells a file from a folder here. Entries has already replaced an empty icon
      // with the template's "icon-folder".
      const bool isFile = e.icon == (classic ? "icon-file" : "Music@4x");
      if (!isFile) {
        EXPECT_TRUE(files.empty()) << e.label << " came after a file";
        EXPECT_EQ(e.icon, "icon-folder") << "folders keep the template's icon";
      }
      EXPECT_EQ(e.name, b.dir / e.label) << "an entry is named by its full path";
      (isFile ? files : folders).push_back(e.label);
    }
    std::sort(folders.begin(), folders.end());
    // Sorting goes by bytes, so "S" comes before "a", and the UTF-8 "Ü" comes last. The dot
    // folders and the link to itself must be missing.
    EXPECT_EQ(folders, (std::vector<std::string>{"Set 1", "again", "Ünïcødé folder"}));

    std::vector<std::string> expected;
    for (const FileCase& c : FileCases())
      if (classic ? c.classic : c.selfLoading) expected.push_back(c.name);
    // Both sides are sorted because the file system promises no order.
    std::sort(expected.begin(), expected.end());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, expected);
  }

  BrowserWorld b;
};

TEST_F(BrowserListingTest, ClassicFilter) { ExpectListing<UIOpenFileDialogClassic>(true); }

TEST_F(BrowserListingTest, SelfLoadingFilter) { ExpectListing<UIOpenFileDialog>(false); }

TEST_F(BrowserListingTest, AFolderLinkedToItselfOpensOneLevelPerClick) {
  auto& dialog = b.Open<UIOpenFileDialogClassic>();
  dialog.DirLoad(b.dir.path());
  ASSERT_TRUE(BrowserWorld::Click(dialog, "again"));
  // The path grows by the name clicked and is not resolved to the link's target, although both
  // levels show the same folder.
  EXPECT_EQ(dialog.currentFolder(), b.dir / "again");
  ASSERT_TRUE(BrowserWorld::Click(dialog, "again"));
  EXPECT_EQ(dialog.currentFolder(), b.dir / "again/again");
}

TEST(BrowserFolderListingTest, AnUnreadableFolderIsAccessDenied) {
  if (!browser_test::Unprivileged::Possible()) GTEST_SKIP() << "every folder is readable to this process";
  media_test::TempDir dir;
  const std::string locked = dir / "locked";
  fs::create_directory(locked);
  fs::permissions(locked, fs::perms::none);
  // Declared outside the block so that the checks run after the user has been restored.
  media::FolderListing listing;
  {
    browser_test::Unprivileged user;
    listing = media::FolderListing::Read(locked, {});
  }
  // Access is given back before the checks, so that the folder can be opened again when the
  // temporary folder is removed.
  fs::permissions(locked, fs::perms::owner_all);
  EXPECT_EQ(listing.error, media::FolderListing::Error::AccessDenied) << listing.errorText;
  EXPECT_NE(listing.errorText.find(locked), std::string::npos);

  // A missing folder must not count as a refusal, since the dialogs retry elsewhere on
  // AccessDenied.
  const auto missing = media::FolderListing::Read(dir / "missing", {});
  EXPECT_EQ(missing.error, media::FolderListing::Error::Other);
}

TEST_F(BrowserListingTest, AnUnreadableFolderIsRetriedAtTheRootByTheClassicBrowser) {
  if (!browser_test::Unprivileged::Possible()) GTEST_SKIP() << "every folder is readable to this process";
  const std::string locked = b.Folder("locked");
  b.File("locked/inside.mp3");
  fs::permissions(locked, fs::perms::none);
  auto& dialog = b.Open<UIOpenFileDialogClassic>();
  {
    // Only the load runs with lower rights. The retry at the root is part of the same DirLoad
    // call.
    browser_test::Unprivileged user;
    dialog.DirLoad(locked);
  }
  fs::permissions(locked, fs::perms::owner_all);
  EXPECT_EQ(dialog.currentFolder(), "/");
  EXPECT_EQ(b.LinesWith(locked), 1) << "the refusal is logged";
  const auto labels = BrowserWorld::Labels(dialog);
  EXPECT_EQ(std::count(labels.begin(), labels.end(), "..."), 0) << "the root has no up entry";
  EXPECT_EQ(std::count(labels.begin(), labels.end(), "inside.mp3"), 0);
}

TEST_F(BrowserListingTest, TheSelfLoadingBrowserRetriesAtTheParentFolder) {
  auto& dialog = b.Open<browser_test::Refusing<UIOpenFileDialog>>();
  const std::string deep = b.Folder("Set 1/deeper");
  // The second path ends in a slash because UpFolder keeps it: ".../Set 1/deeper" gives ".../Set
  // 1/". Both are refused, then ".../" is listed, which explains the slash in the expected folder.
  dialog.denied = {deep, b.dir / "Set 1/"};
  dialog.DirLoad(deep);
  EXPECT_EQ(dialog.currentFolder(), b.dir.path() + "/");
  EXPECT_EQ(b.LinesWith("Permission denied"), 2);
  // The notice names the folder first asked for, not the parent that was refused after it.
  EXPECT_EQ(dialog.notice(), "cannot open " + deep + ": access denied") << "the user is told, not only the log";
  const auto labels = BrowserWorld::Labels(dialog);
  EXPECT_NE(std::find(labels.begin(), labels.end(), "b.wav"), labels.end());
}

// A deep folder keeps the folder line's size: its start gives way to "…", its end (the folder
// listed, then what went wrong) stays whole.
TEST_F(BrowserListingTest, ADeepFolderLineKeepsItsSizeAndItsEnd) {
  // Without a font the text has no width, so nothing would ever need shortening.
  if (engine::FontCache::MeasureText("x", 17).x <= 0) GTEST_SKIP() << "no interface font";
  const std::string ellipsis = "\xE2\x80\xA6";
  const std::string deep = b.Folder("Sets/2026/December/Friday night at the club/Warm-up/B-sides/Vinyl rips");
  const std::string denied = b.Folder("Sets/2026/December/Friday night at the club/Warm-up/Locked away");
  auto& dialog = b.Open<browser_test::Refusing<UIOpenFileDialog>>();
  auto& line = engine::Node::Create("Folder", b.root).AddComponent<engine::Label>();
  line.SetSize(400, 24);
  line.fontSize = 17;
  dialog.folderLabel = &line;
  struct Case {
    std::string folder, end;
  };
  // The first folder can be listed, so the line ends with its path; the second is refused, so the
  // line ends with the reason.
  for (const Case& c : {Case{deep, "/B-sides/Vinyl rips"}, Case{denied, "Locked away: access denied)"}}) {
    SCOPED_TRACE(c.folder);
    dialog.denied = {denied};
    dialog.DirLoad(c.folder);
    // Searching backwards from position 0 can match only there, so this tests how the line starts.
    EXPECT_EQ(line.text.rfind(ellipsis, 0), 0u) << line.text;
    // Without this, the unsigned subtraction below could wrap and substr would throw.
    ASSERT_GE(line.text.size(), c.end.size());
    EXPECT_EQ(line.text.substr(line.text.size() - c.end.size()), c.end) << line.text;
    // Together with the unchanged font size this shows that the text was cut, not shrunk.
    EXPECT_LE(line.PrintedSize().x, line.width);
    EXPECT_EQ(line.fontSize, 17);
  }
  dialog.DirLoad(b.dir.path());
  EXPECT_EQ(line.text.find(ellipsis), std::string::npos) << "a short path stays whole: " << line.text;
}

TEST_F(BrowserListingTest, AnUnlistableRootEndsWithAnEmptyList) {
  auto& classic = b.Open<browser_test::Refusing<UIOpenFileDialogClassic>>();
  // Set after Open, so the dialog's first read of "/" was still answered. The later refusal of "/"
  // must end the retries instead of repeating them.
  classic.denied = {"/", b.dir.path()};
  classic.DirLoad(b.dir.path());
  EXPECT_TRUE(BrowserWorld::Entries(classic).empty());
  EXPECT_EQ(classic.reads, (std::vector<std::string>{"/", b.dir.path(), "/"})) << "opened at the root, then one retry";
  classic.OnCancel();

  auto& selfLoading = b.Open<browser_test::Refusing<UIOpenFileDialog>>();
  selfLoading.denied = {b.dir.path()};
  // Refuses every ancestor. UpFolder("/") is "/" again, so the second insert of it reports false
  // and ends the loop: "/tmp/x" adds "/tmp/" and "/".
  for (std::string up = media::PathOperations::UpFolder(b.dir.path()); selfLoading.denied.insert(up).second;)
    up = media::PathOperations::UpFolder(up);
  // Drops the reads made on opening, so that only the walk upwards is counted.
  selfLoading.reads.clear();
  selfLoading.DirLoad(b.dir.path());
  EXPECT_TRUE(BrowserWorld::Entries(selfLoading).empty());
  // Up one folder at a time to the root, which is asked once.
  EXPECT_EQ(selfLoading.reads.back(), "/");
  EXPECT_EQ(std::count(selfLoading.reads.begin(), selfLoading.reads.end(), "/"), 1);
}

TEST_F(BrowserListingTest, AFolderThatVanishedShowsOnlyTheWayBack) {
  auto& dialog = b.Open<UIOpenFileDialogClassic>();
  dialog.DirLoad(b.dir / "Set 1");
  fs::remove(b.dir / "Set 1");
  dialog.DirLoad(b.dir / "Set 1");
  // The single row leads to the root, and no other folder's entries appear, so a missing folder is
  // not retried elsewhere.
  EXPECT_EQ(BrowserWorld::Entries(dialog), (std::vector<Entry>{{"/", "...", "icon-up"}}));
  // The first, successful load must not log the path, or the count would be 2.
  EXPECT_EQ(b.LinesWith(b.dir / "Set 1"), 1);
  EXPECT_EQ(dialog.notice(), "this folder cannot be listed");
  dialog.DirLoad(b.dir.path());
  // A load that succeeds clears the earlier notice.
  EXPECT_EQ(dialog.notice(), "");
}

}  // namespace
