/*
 * Drives two file browser dialogs through a simulated world and checks what a user would see:
 * folder navigation, closing and the back action, row layout and reuse, listings read on a worker,
 * and picked files. Frames pass when a test steps the world, so a check right after a call sees
 * the state before any frame, and a check after a step sees what the frames did. Later tests swap
 * the folder reading for versions that wait on promises, which fixes the order between worker and
 * frames. The last group adds a voice node and follows a picked sound file from the click to the
 * loaded clip.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "browser_fixture.h"
#include "engine/audio/audio_voice.h"
#include "engine/store/settings_store.h"
#include "engine/ui/anchor.h"
#include "engine/web/web_system.h"

namespace {

namespace fs = std::filesystem;
using browser_test::BrowserWorld;
using browser_test::Entry;
using media::UIOpenFileDialog;
using media::UIOpenFileDialogClassic;
using shell::BackButton;

class BrowserDialogTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so folders, log lines and open dialogs
  // held here do not carry over from one test to the next.
  BrowserWorld b;
};

// The folder loaded lies two levels below the test directory, yet the up entry must carry "/"
// itself. An up entry that led to the parent would fail both the entry check and the folder check
// after the click.
TEST_F(BrowserDialogTest, TheClassicUpEntryLeadsStraightBackToTheRoot) {
  auto& dialog = b.Open<UIOpenFileDialogClassic>();
  EXPECT_EQ(dialog.currentFolder(), "/");
  EXPECT_EQ(dialog.GetPath(), "/");
  const auto atRoot = BrowserWorld::Labels(dialog);
  EXPECT_EQ(std::count(atRoot.begin(), atRoot.end(), "..."), 0);

  const std::string deep = b.Folder("Set 1/deeper");
  dialog.DirLoad(deep);
  // Stops the test before front() is called, which is undefined on an empty list.
  ASSERT_FALSE(BrowserWorld::Entries(dialog).empty());
  EXPECT_EQ(BrowserWorld::Entries(dialog).front(), (Entry{"/", "...", "icon-up"}));
  ASSERT_TRUE(BrowserWorld::Click(dialog, "..."));
  EXPECT_EQ(dialog.currentFolder(), "/");
}

// Unlike the classic dialog, this one climbs one level at a time. The parent path ends in a slash,
// which the next step has to cope with: from "Set 1/deeper" the up entry is "Set 1/", and from
// "Set 1/" it must be the test directory plus "/", not "Set 1/" again.
TEST_F(BrowserDialogTest, TheSelfLoadingUpEntryLeadsToTheParentFolder) {
  auto& dialog = b.Open<UIOpenFileDialog>();
  EXPECT_EQ(dialog.currentFolder(), "/");
  const auto atRoot = BrowserWorld::Labels(dialog);
  EXPECT_EQ(std::count(atRoot.begin(), atRoot.end(), "..."), 0);

  b.Folder("Set 1/deeper");
  dialog.DirLoad(b.dir / "Set 1/deeper");
  const std::string parent = b.dir / "Set 1/";
  EXPECT_EQ(BrowserWorld::Entries(dialog).front(), (Entry{parent, "...", "Back@4x 1"}));
  EXPECT_EQ(b.LinesWith(parent), 1) << "the parent is logged";
  ASSERT_TRUE(BrowserWorld::Click(dialog, "..."));
  EXPECT_EQ(dialog.currentFolder(), parent);
  EXPECT_EQ(BrowserWorld::Entries(dialog).front().name, b.dir.path() + "/");
}

// One back action exists before any dialog opens, and an open dialog adds a second. Closing has to
// take the count from 2 back to 1 and no lower, whichever way and however often it is asked for.
TEST_F(BrowserDialogTest, EachCloseShrinksTheBrowserAwayAndPopsItsOneAction) {
  EXPECT_EQ(BackButton::ActionCount(), 1u);
  // A pointer and not a reference, since it is pointed at a second dialog further down.
  auto* dialog = &b.Open<UIOpenFileDialogClassic>();
  EXPECT_EQ(BackButton::ActionCount(), 2u);
  EXPECT_NE(dialog->scroll_bar->GetComponent<engine::Widget>()->depth, 0);
  EXPECT_EQ(dialog->scroll_bar->GetComponent<engine::Widget>()->depth, 10);
  EXPECT_NE(dialog->mBackgroud->GetComponent<engine::Anchor>(), nullptr) << "the backdrop covers the screen";

  dialog->mCancel->Click();
  dialog->mBackgroud->Click();
  dialog->OnCancel();
  EXPECT_EQ(BackButton::ActionCount(), 1u) << "three ways of closing in one frame still pop once";
  EXPECT_TRUE(BrowserWorld::IsOpen()) << "shrinking first";
  // The action is popped at once but the dialog stays until its shrinking ends, so time has to
  // pass before it counts as gone.
  b.world.StepSeconds(0.3);
  EXPECT_FALSE(BrowserWorld::IsOpen());

  dialog = &b.Open<UIOpenFileDialogClassic>();
  b.world.Step();
  dialog->mBackgroud->Click();
  b.world.StepSeconds(0.3);
  EXPECT_FALSE(BrowserWorld::IsOpen());
  EXPECT_EQ(BackButton::ActionCount(), 1u);
  // The action left on the stack is the one that asks to quit, as the next test shows, so closing
  // by the backdrop must not run it.
  EXPECT_FALSE(b.world.engine().QuitRequested());
}

// The first press must be used up by the dialog's own action. The second then reaches the action
// beneath it, which requests the quit.
TEST_F(BrowserDialogTest, OpenTheBrowserAndPressBackTwice) {
  b.Open<UIOpenFileDialogClassic>();
  b.world.Step();
  b.world.PressKey(engine::kBackKey);
  EXPECT_EQ(BackButton::ActionCount(), 1u);
  EXPECT_FALSE(b.world.engine().QuitRequested());
  b.world.StepSeconds(0.3);
  EXPECT_FALSE(BrowserWorld::IsOpen());

  b.world.StepSeconds(0.3);
  b.world.PressKey(engine::kBackKey);
  EXPECT_TRUE(b.world.engine().QuitRequested());
}

// doAlpha tracks the repeated layout: DirLoad sets it to 1, the next frame moves it to 2, and the
// frame after that lays the list out again and returns it to 0.
TEST_F(BrowserDialogTest, AListingIsLaidOutAtOnceAndAgainOnTheSecondFrame) {
  for (int i = 0; i < 12; ++i) b.File("track" + std::to_string(i) + ".wav");
  auto& dialog = b.Open<UIOpenFileDialogClassic>();
  b.world.StepSeconds(0.2);  // opened in full
  dialog.DirLoad(b.dir.path());
  EXPECT_EQ(dialog.doAlpha, 1);
  // RowFor gives null for an entry that has no row, so this gathers the heights of existing rows,
  // in entry order.
  auto positions = [&] {
    std::vector<float> ys;
    for (std::size_t i = 0; i < dialog.entries().size(); ++i)
      if (const engine::Node* row = dialog.RowFor(i)) ys.push_back(row->WorldPosition().y);
    return ys;
  };
  const std::vector<float> first = positions();
  ASSERT_GE(first.size(), 5u) << "the rows in view exist at once";
  // Rows are 64 units apart and world y grows upwards, so the height falls by 64 from one row to
  // the next.
  for (size_t i = 1; i < first.size(); ++i) EXPECT_NEAR(first[i - 1] - first[i], 64, 1e-3) << i;

  b.world.Step();
  EXPECT_EQ(dialog.doAlpha, 2);
  // Without this push the comparison below would hold even if the second layout did nothing.
  dialog.ui_grid->localPosition.y += 500;  // as if scrolled far down
  b.world.Step();
  EXPECT_EQ(dialog.doAlpha, 0);
  EXPECT_EQ(positions(), first) << "the second frame's layout puts the list back at its top";
}

TEST_F(BrowserDialogTest, TheMouseWheelScrollsTheList) {
  for (int i = 0; i < 20; ++i) b.File("track" + std::to_string(i) + ".wav");
  auto& dialog = b.Open<UIOpenFileDialogClassic>();
  dialog.DirLoad(b.dir.path());
  // Lets the repeated layout finish first, because it puts the list back at its top and would undo
  // the scroll.
  b.world.Step(3);
  const float top = dialog.ui_grid->WorldPosition().y;
  // The pointer has to be over the view before the wheel turns, so both are injected ahead of the
  // same frame.
  engine::Input::InjectPointerMove(dialog.scrollView->WorldViewRect().Center());
  engine::Input::InjectScroll(-2);  // towards the user: further down the list
  b.world.Step();
  // Scrolling down the list moves its content up, so the grid's y grows.
  EXPECT_GT(dialog.ui_grid->WorldPosition().y, top + 100);
}

// The rows a list of `count` files shows, top to bottom: the label of each row whose middle is in
// the view, keyed by its place below the view's top in rows.
std::map<int, std::string> RowsInView(const media::FileBrowser& dialog) {
  std::map<int, std::string> out;
  const engine::Rect view = dialog.scrollView->WorldViewRect();
  for (const auto& child : dialog.ui_grid->children()) {
    // The grid's children can include destroyed or hidden rows, and reading those would report
    // labels nobody sees.
    if (child->isDestroyed() || !child->activeInHierarchy() || !child->Child(0)) continue;
    const float y = child->WorldPosition().y;
    if (y > view.yMax() || y < view.y) continue;
    // The middle of the top row lies 32 below the view's top, half a row. A middle 32 below gives
    // (32 - 32) / 64 = 0, and one 96 below gives 1. Rounding lets a partly scrolled row still fall
    // into its nearest place.
    out[static_cast<int>(std::lround((view.yMax() - y - 32) / 64))] =
        child->Child(0)->GetComponent<engine::Label>()->text;
  }
  return out;
}

TEST_F(BrowserDialogTest, AHugeFolderHasOnlyAViewOfRowsAndScrollsToTheRightNames) {
  const int count = 3000;
  // Counting from 100000 gives all the names the same length. The tests take the order from
  // entries() and do not assume that the file system lists names sorted.
  for (int i = 0; i < count; ++i) b.File("t" + std::to_string(100000 + i) + ".mp3");
  auto& dialog = b.Open<UIOpenFileDialogClassic>();
  b.world.StepSeconds(0.2);
  dialog.DirLoad(b.dir.path());
  b.world.Step(2);
  // The entries in list order: "..." first, then the files as the file system lists them.
  const auto& entries = dialog.entries();
  // The extra one is the "..." entry at index 0.
  ASSERT_EQ(entries.size(), static_cast<std::size_t>(count) + 1);
  EXPECT_LT(dialog.ui_grid->childCount(), 20u) << "rows exist only for what is in sight";

  const std::map<int, std::string> top = RowsInView(dialog);
  ASSERT_GE(top.size(), 4u);
  // With the list at its top, a row's place in the view is also its index in the entries.
  for (const auto& [row, label] : top) EXPECT_EQ(label, entries[row].label) << "row " << row;

  // Scrolled by whole rows: each row below the view's top shows the entry that many rows on.
  for (const float fraction : {0.37f, 0.9f, 1.f}) {
    dialog.scrollView->SetDragAmount(-1, fraction);
    b.world.Step();
    const engine::Rect view = dialog.scrollView->WorldViewRect();
    const auto shown = RowsInView(dialog);
    ASSERT_GE(shown.size(), 4u) << fraction;
    for (const auto& [row, label] : shown) {
      const float y = view.yMax() - 32 - 64 * row;
      // Entry 0 sits at the grid's origin and entry i lies 64 * i below it, so the distance from
      // the origin to a place in the view gives the index. With the origin 6400 above that place,
      // the index is 100.
      const auto index = static_cast<std::size_t>(std::lround((dialog.ui_grid->WorldPosition().y - y) / 64));
      ASSERT_LT(index, entries.size());
      EXPECT_EQ(label, entries[index].label) << "fraction " << fraction << " row " << row;
    }
    // The map is ordered by place, so its last element is the lowest row in view.
    if (fraction == 1) EXPECT_EQ(shown.rbegin()->second, entries.back().label) << "the end shows the last entry";
  }

  dialog.scrollView->SetDragAmount(-1, 0);
  b.world.Step();
  // Compares both places and labels, so a row left bound to an entry from further down would show
  // up here.
  EXPECT_EQ(RowsInView(dialog), top) << "back at the top";
}

// A row that stays in sight keeps its entry (and so its text, which is costly to draw again):
// a scroll by one row rebinds only the row that went out of sight.
TEST_F(BrowserDialogTest, AScrollByOneRowRebindsOnlyTheRowThatLeft) {
  // Together with "..." this makes 201 entries, so entry 100 has plenty of neighbours on both
  // sides and the scroll by one row meets neither end.
  for (int i = 0; i < 200; ++i) b.File("t" + std::to_string(1000 + i) + ".mp3");
  auto& dialog = b.Open<UIOpenFileDialogClassic>();
  b.world.StepSeconds(0.2);
  dialog.DirLoad(b.dir.path());
  // The repeated layout must be over before ShowEntry, or it would send the list back to its top.
  b.world.Step(2);
  dialog.ShowEntry(100);
  b.world.Step();
  // Maps an entry's index to the node showing it. Comparing node pointers later tells a row that
  // stayed from one that was bound anew with the same text.
  std::map<std::size_t, engine::Node*> before;
  for (std::size_t i = 0; i < dialog.entries().size(); ++i)
    if (engine::Node* row = dialog.RowFor(i)) before[i] = row;
  ASSERT_GE(before.size(), 6u);

  dialog.scrollView->MoveContent({0, 64});  // one row further down
  b.world.Step();
  std::size_t kept = 0;
  for (const auto& [index, row] : before) {
    if (index == before.begin()->first) continue;  // the row that went out at the top
    EXPECT_EQ(dialog.RowFor(index), row) << "entry " << index;
    kept += dialog.RowFor(index) == row;
  }
  EXPECT_EQ(kept, before.size() - 1);
  // If the rows held entries 97 to 106 before, they hold 98 to 107 now. Entry 107 must sit on the
  // node that showed 97.
  const std::size_t next = before.rbegin()->first + 1;
  ASSERT_NE(dialog.RowFor(next), nullptr) << "the entry that came into sight has a row";
  EXPECT_EQ(dialog.RowFor(next), before.begin()->second) << "the row that left took it";
  // A reused node still carries its old text unless binding rewrites it, so the label is checked
  // as well as the node.
  EXPECT_EQ(dialog.RowFor(next)->Child(0)->GetComponent<engine::Label>()->text, dialog.entries()[next].label);
}

// A browser that shows a still list leaves the screen as it is: nothing is drawn again until the
// list moves.
TEST_F(BrowserDialogTest, AStillListIsNotDrawnAgain) {
  // Without a screen there are no drawn frames to count, so the checks below would have no
  // meaning.
  if (!b.world.ui().hasScreen()) GTEST_SKIP() << "no offscreen video driver";
  for (int i = 0; i < 200; ++i) b.File("t" + std::to_string(1000 + i) + ".mp3");
  auto& dialog = b.Open<UIOpenFileDialogClassic>();
  dialog.DirLoad(b.dir.path());
  b.world.StepSeconds(1);  // opened, laid out, artwork settled
  // Returns how many of the stepped frames were really drawn, as a difference, so drawing done
  // while the dialog opened does not count.
  const auto drawnOver = [&](int frames) {
    const long before = b.world.ui().drawnFrames();
    b.world.Step(frames);
    return b.world.ui().drawnFrames() - before;
  };
  EXPECT_EQ(drawnOver(10), 0);
  dialog.scrollView->MoveContent({0, 100});
  EXPECT_EQ(drawnOver(1), 1) << "the list moved";
  EXPECT_EQ(drawnOver(10), 0);
}

TEST_F(BrowserDialogTest, TappingARowFarDownPicksThatFile) {
  for (int i = 0; i < 2000; ++i) b.File("t" + std::to_string(100000 + i) + ".wav");
  auto& dialog = b.Open<UIOpenFileDialogClassic>();
  std::vector<std::string> picked;
  // The handler holds references to the dialog and the local vector, so picks have to happen while
  // this test body still runs.
  dialog.onFileSelected.SubscribeForever([&] { picked.push_back(dialog.filePath); });
  b.world.StepSeconds(0.2);
  dialog.DirLoad(b.dir.path());
  b.world.Step(2);
  const std::size_t far = 1733;
  dialog.ShowEntry(far);
  b.world.Step();
  engine::Node* row = dialog.RowFor(far);
  ASSERT_NE(row, nullptr);
  // The tap is made on the row's place on screen, so a row outside the view would make the test
  // fail for the wrong reason.
  ASSERT_TRUE(dialog.scrollView->WorldViewRect().Contains(row->WorldPosition()));
  b.world.Tap(*row);
  ASSERT_EQ(picked.size(), 1u);
  // An entry's target is what the handler must find in filePath. A row reused while scrolling but
  // still tied to its earlier entry would give another file.
  EXPECT_EQ(picked[0], dialog.entries()[far].target);
}

// A browser whose listings wait on the worker until the test lets them go.
class HeldListing : public UIOpenFileDialogClassic {
 public:
  // Must be declared before the future below, which is made from it while members are initialised
  // in order. It can be set once; from then on the shared future stays ready and later listings
  // pass without waiting.
  std::promise<void> release;
  std::shared_future<void> released{release.get_future().share()};
  std::atomic<int> reads{0};

 protected:
  media::FolderListing ReadFolder(const std::string& path, const media::FolderListing::Filter& accept,
                                  const media::FolderListing::Batch& batch) override {
    ++reads;
    // Blocks the thread that reads the folder, which has to be the worker. On the test's own
    // thread it would wait for a release that comes later in the same thread.
    released.wait();
    return UIOpenFileDialogClassic::ReadFolder(path, accept, batch);
  }
};

TEST_F(BrowserDialogTest, AListingOnTheWorkerLetsFramesRunAndShowsWhenItArrives) {
  for (int i = 0; i < 30; ++i) b.File("track" + std::to_string(i) + ".wav");
  const std::string sub = b.Folder("sub");
  b.File("sub/only.mp3");
  // Built by hand and not with Open, so that the flag for listing on the worker is set while the
  // node is being built, ahead of the first listing.
  engine::Node& popup = engine::Node::Instantiate({"PopupOpenFile",
                                                   [](engine::Node& root) {
                                                     BrowserWorld::Template<HeldListing>().build(root);
                                                     root.GetComponent<HeldListing>()->listOnWorker = true;
                                                   }},
                                                  b.root);
  auto& dialog = *popup.GetComponent<HeldListing>();
  b.world.Step(3);  // frames run while the first listing is held
  EXPECT_TRUE(dialog.isListing());
  // Shows that the frames just run neither waited for the held listing nor invented entries for
  // it.
  EXPECT_TRUE(dialog.entries().empty());
  dialog.release.set_value();
  ASSERT_TRUE(b.world.StepUntil([&] { return !dialog.isListing(); }));
  EXPECT_EQ(dialog.currentFolder(), dialog.GetRootFolder());

  // A newer listing supersedes one still being read: only the last folder asked for shows.
  dialog.DirLoad(sub);
  // Asked for with no frame in between, so the listing of the sub-folder is still pending when
  // this one replaces it.
  dialog.DirLoad(b.dir.path());
  ASSERT_TRUE(b.world.StepUntil([&] { return !dialog.isListing(); }));
  EXPECT_EQ(dialog.currentFolder(), b.dir.path());
  // 1 + 1 + 30. Had the sub-folder won, there would be two entries: "..." and its one file.
  EXPECT_EQ(dialog.entries().size(), 32u) << "up entry, the sub-folder and 30 tracks";
  // Gives a late result some frames in which to appear before the folder is checked again.
  b.world.Step(2);
  EXPECT_EQ(dialog.currentFolder(), b.dir.path()) << "the superseded listing never shows";
}

// A browser whose listing of the folder `held` hands over its files in two batches, the folders
// only with the second, and waits after the first until the test lets it go on.
class BatchedListing : public UIOpenFileDialogClassic {
 public:
  // The worker sets first and second after the matching batch, and the test sets goOn to let the
  // worker past the wait between them. A promise can be set once, so each held listing needs a new
  // Hold.
  struct Hold {
    std::promise<void> first, second, goOn;
    std::shared_future<void> go{goOn.get_future().share()};
  };
  // Both set before the listing of `held` starts.
  std::string held;
  // Plain members without a lock, read on the worker. They may change only while no listing that
  // reads them is running.
  std::shared_ptr<Hold> hold;

 protected:
  media::FolderListing ReadFolder(const std::string& path, const media::FolderListing::Filter& accept,
                                  const media::FolderListing::Batch& batch) override {
    if (path != held) return UIOpenFileDialogClassic::ReadFolder(path, accept, batch);
    // Its own share of the Hold keeps the promises alive for this listing even if the dialog's
    // pointer is replaced meanwhile.
    const std::shared_ptr<Hold> h = hold;
    // Reads with an empty batch callback, so the folders and files come back whole and can be
    // split here.
    media::FolderListing all = UIOpenFileDialogClassic::ReadFolder(path, accept, {});
    // Rounds down for an odd number of files; the 40 files in the test split into 20 and 20.
    const auto half = all.files.begin() + static_cast<std::ptrdiff_t>(all.files.size() / 2);
    std::vector<media::ListedEntry> none, first(all.files.begin(), half), rest(half, all.files.end());
    // Folders come first in the call and files second. Passing no folders here makes the later
    // arrival of folders push rows down.
    batch(none, first);
    h->first.set_value();
    h->go.wait();
    batch(all.folders, rest);
    h->second.set_value();
    // Everything was handed over in batches, so the returned listing is empty. The second promise
    // is set before this return, so a test that waited for it still has to step until the listing
    // has ended.
    return {};
  }
};

TEST_F(BrowserDialogTest, AListingShowsAsItArrivesAndOneSupersededShowsNoMore) {
  const std::string big = b.Folder("big"), other = b.Folder("other");
  for (int i = 0; i < 40; ++i) b.File("big/t" + std::to_string(100 + i) + ".wav");
  b.Folder("big/sub one");
  b.Folder("big/sub two");
  b.File("other/only.mp3");
  engine::Node& popup = engine::Node::Instantiate(
      {"PopupOpenFile",
       [](engine::Node& root) {
         BrowserWorld::Template<BatchedListing>().build(root);
         auto& dialog = *root.GetComponent<BatchedListing>();
         dialog.listOnWorker = true;
         // A label for the dialog to write its folder text to, so the test can tell from it
         // whether a listing is still running.
         dialog.folderLabel = &engine::Node::Create("Folder", &root).AddComponent<engine::Label>();
         dialog.folderLabel->SetSize(4000, 28);
       }},
      b.root);
  auto& dialog = *popup.GetComponent<BatchedListing>();
  const auto listed = [&] { return b.world.StepUntil([&] { return !dialog.isListing(); }); };
  b.world.StepSeconds(0.2);  // opened
  // The listing begun on opening must end before held and hold are set, since the worker reads
  // both.
  ASSERT_TRUE(listed());
  // What the whole listing shows: folders first, then files, each in the file system's order.
  const auto all = media::FolderListing::Read(
      big, [](const std::string& path, std::uintmax_t) { return media::PathOperations::Extension(path) == ".wav"; });
  ASSERT_EQ(all.folders.size(), 2u);
  ASSERT_EQ(all.files.size(), 40u);
  // The expected labels: whole becomes 1 + 2 + 40 = 43 entries, and firstHalf 1 + 20 = 21, with no
  // folders because those come in the second batch.
  std::vector<std::string> whole{"..."}, firstHalf{"..."};
  for (const auto& folder : all.folders) whole.push_back(folder.name);
  for (std::size_t i = 0; i < all.files.size(); ++i) {
    whole.push_back(all.files[i].name);
    if (i < 20) firstHalf.push_back(all.files[i].name);
  }

  dialog.held = big;
  dialog.hold = std::make_shared<BatchedListing::Hold>();
  auto hold = dialog.hold;
  dialog.DirLoad(big);
  // Blocks without running frames, so the batch is ready but not yet shown when this returns.
  hold->first.get_future().wait();
  b.world.Step(3);  // the first batch shows, and the list is laid out again
  EXPECT_TRUE(dialog.isListing());
  EXPECT_EQ(dialog.currentFolder(), big);
  EXPECT_EQ(BrowserWorld::Labels(dialog), firstHalf);
  EXPECT_NE(dialog.folderLabel->text.find("listing"), std::string::npos) << dialog.folderLabel->text;
  // Looking at the files when the folders arrive: they stay where they are.
  dialog.ShowEntry(15);
  b.world.Step();
  ASSERT_NE(dialog.RowFor(15), nullptr);
  // The height on screen of the entry being looked at, to compare once the folders have been
  // inserted above it.
  const float y = dialog.RowFor(15)->WorldPosition().y;

  hold->goOn.set_value();
  hold->second.get_future().wait();
  ASSERT_TRUE(listed());
  EXPECT_EQ(BrowserWorld::Labels(dialog), whole);
  EXPECT_EQ(dialog.folderLabel->text.find("listing"), std::string::npos) << dialog.folderLabel->text;
  // Two folders went in after "...", so the file that was entry 15 is now entry 17.
  ASSERT_NE(dialog.RowFor(17), nullptr);
  EXPECT_EQ(dialog.RowFor(17)->Child(0)->GetComponent<engine::Label>()->text, firstHalf[15]);
  // To hold the file at the same height, the list has to move by the two new rows, 2 * 64 = 128
  // units.
  EXPECT_FLOAT_EQ(dialog.RowFor(17)->WorldPosition().y, y);

  // Superseded after its first batch was handed over but before a frame took it: nothing of the
  // old listing shows, neither that batch nor the rest it reads after.
  hold = dialog.hold = std::make_shared<BatchedListing::Hold>();
  dialog.DirLoad(big);
  // No step may come between this wait and the next DirLoad. A frame here would take the first
  // batch, and the case of a batch left waiting would go untested.
  hold->first.get_future().wait();
  dialog.DirLoad(other);
  // Released only after the new folder was asked for, so the old listing hands over its second
  // batch when it is already out of date.
  hold->goOn.set_value();
  hold->second.get_future().wait();
  ASSERT_TRUE(listed());
  EXPECT_EQ(dialog.currentFolder(), other);
  EXPECT_EQ(BrowserWorld::Labels(dialog), (std::vector<std::string>{"...", "only.mp3"}));
  b.world.Step(2);
  EXPECT_EQ(BrowserWorld::Labels(dialog), (std::vector<std::string>{"...", "only.mp3"}));
}

// The name mixes an apostrophe, spaces and characters outside ASCII, which must come through
// listing, label and filePath unchanged.
TEST_F(BrowserDialogTest, APickRunsTheHandlersInOrderWhileTheBrowserExistsThenCloses) {
  const std::string path = b.File("Set 1/it's «good» ünï.mp3");
  auto& dialog = b.Open<UIOpenFileDialogClassic>();
  std::vector<std::string> calls;
  dialog.onFileSelected.SubscribeForever([&] { calls.push_back("first " + dialog.filePath); });
  // Subscribed second, so it must run second. It records the state at the moment of the call,
  // because the dialog is already closing by the time Click returns.
  dialog.onFileSelected.SubscribeForever([&] {
    calls.push_back(BrowserWorld::IsOpen() && !dialog.isClosing() ? "second, still open" : "second, closed");
  });
  dialog.DirLoad(b.dir / "Set 1");
  ASSERT_TRUE(BrowserWorld::Click(dialog, "it's «good» ünï.mp3"));
  EXPECT_EQ(calls, (std::vector<std::string>{"first " + path, "second, still open"}));
  EXPECT_TRUE(dialog.isClosing());
  EXPECT_EQ(BackButton::ActionCount(), 1u);
}

TEST_F(BrowserDialogTest, AFileThatVanishedBeforeThePickIsNotReported) {
  const std::string path = b.File("gone.wav");
  b.File("kept.wav");
  auto& dialog = b.Open<UIOpenFileDialogClassic>();
  int picks = 0;
  dialog.onFileSelected.SubscribeForever([&] { ++picks; });
  dialog.DirLoad(b.dir.path());
  // Removed after the listing, so the entry is still there to click while the file behind it is
  // gone.
  fs::remove(path);
  ASSERT_TRUE(BrowserWorld::Click(dialog, "gone.wav"));
  EXPECT_EQ(picks, 0);
  EXPECT_EQ(b.LinesWith(path + " is no longer there"), 1);
  EXPECT_FALSE(dialog.isClosing());
  // The dialog's own back action is still in place, in step with the dialog staying open.
  EXPECT_EQ(BackButton::ActionCount(), 2u);
  const auto labels = BrowserWorld::Labels(dialog);
  EXPECT_EQ(labels, (std::vector<std::string>{"...", "kept.wav"})) << "the folder is listed again";
}

// Adds what loading a picked sound needs: the web system in the engine and a voice on a node named
// "Sound". The voice starts without a clip, so a clip appearing on it marks a finished load.
class SelfLoadingTest : public BrowserDialogTest {
 protected:
  void SetUp() override {
    b.world.engine().AddSystem(std::make_unique<engine::WebSystem>());
    sound = &engine::Node::Create("Sound", b.root).AddComponent<engine::AudioVoice>();
    // Starts at 1 so that a finished pick can be seen to set it to 0.
    engine::SettingsStore::SetInt("open", 1);
  }
  bool StepUntil(const std::function<bool()>& done) { return b.world.StepUntil(done); }
  // Reads the loading overlay's alpha, 1 while a file loads and 0 otherwise. It finds the overlay
  // as child 5, so it depends on the order of children in the dialog's template.
  float Overlay(const media::FileBrowser& dialog) {
    return dialog.node().Child(5)->GetComponent<engine::Panel>()->alpha;
  }

  // Not owned here: the component belongs to its node in the world.
  engine::AudioVoice* sound = nullptr;
};

TEST_F(SelfLoadingTest, APickedWavPlaysOnTheSoundNodeAndCloses) {
  b.Write("tone.wav", browser_test::SineWav(0.25, 440));
  auto* dialog = &b.Open<UIOpenFileDialog>();
  dialog->DirLoad(b.dir.path());
  ASSERT_TRUE(BrowserWorld::Click(*dialog, "tone.wav"));
  // Checked before any frame runs, so the overlay has to appear within the click itself.
  EXPECT_EQ(Overlay(*dialog), 1) << "the loading overlay shows";
  ASSERT_TRUE(StepUntil([&] { return sound->clip() != nullptr; }));
  // The clip takes the file's name without its extension.
  EXPECT_EQ(sound->clip()->name(), "tone");
  EXPECT_NEAR(sound->clip()->length(), 0.25, 1e-3);
  EXPECT_EQ(std::count(b.lines.begin(), b.lines.end(), "tone"), 1) << "the clip's name is logged";
  EXPECT_TRUE(dialog->isClosing());
  EXPECT_EQ(Overlay(*dialog), 0);
  EXPECT_EQ(engine::SettingsStore::GetInt("open"), 0);
  EXPECT_EQ(BackButton::ActionCount(), 1u);
}

TEST_F(SelfLoadingTest, AFileThatIsNotAudioLeavesTheVoiceAndKeepsTheBrowserOpen) {
  const auto before = browser_test::SineWav(0.1, 220);
  b.Write("before.wav", before);
  b.Write("text.wav", "this is not a WAV file at all");
  std::string cut = browser_test::SineWav(0.5, 330);
  // Keeps the first third of the bytes, so the file starts as a WAV but ends early.
  cut.resize(cut.size() / 3);
  b.Write("cut.wav", cut);

  auto& dialog = b.Open<UIOpenFileDialog>();
  dialog.DirLoad(b.dir.path());
  ASSERT_TRUE(BrowserWorld::Click(dialog, "before.wav"));
  ASSERT_TRUE(StepUntil([&] { return sound->clip() != nullptr; }));
  // Kept to compare by identity: a refused file must leave this very clip on the voice.
  const engine::SoundClipPtr clip = sound->clip();

  auto& again = b.Open<UIOpenFileDialog>();
  again.DirLoad(b.dir.path());
  ASSERT_TRUE(BrowserWorld::Click(again, "text.wav"));
  // A refused file changes no clip, so the overlay going away is the sign that the attempt is
  // over.
  ASSERT_TRUE(StepUntil([&] { return Overlay(again) == 0; }));
  EXPECT_EQ(sound->clip(), clip);
  EXPECT_FALSE(again.isClosing()) << "open for another pick";
  EXPECT_EQ(b.LinesWith("text.wav does not decode"), 1);

  // A cut-off WAV either plays what it has or is refused the same way; it never sticks.
  ASSERT_TRUE(BrowserWorld::Click(again, "cut.wav"));
  ASSERT_TRUE(StepUntil([&] { return Overlay(again) == 0; }));
  // A new clip means the shortened file was accepted. It must then be shorter than the full 0.5
  // seconds and close the browser like any other successful pick.
  if (sound->clip() != clip) {
    EXPECT_LT(sound->clip()->length(), 0.5);
    EXPECT_TRUE(again.isClosing());
  }
}

}  // namespace
