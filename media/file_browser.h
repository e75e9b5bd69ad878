#pragma once
// The modal file browser's shared part: a list of the entries of one folder (an optional up
// entry, the folders, then the files a variant accepts, in the order the file system lists
// them), a backdrop and a cancel button that close it, and a back-key action while it is open.
// Every entry's node name is its target: the full path of the folder or file it stands for.
// Created from a template by its opener; lists its first folder as soon as it is created and
// closes through the scale tween on its node (destroyed when the tween has shrunk it).
// The list is virtual: the entries are kept as data, and only a few rows (enough to fill the view
// with a margin) exist as nodes; scrolling binds them to the entries in sight, and an undrawn
// extent widget as tall as the whole list gives the scroll view its range. A folder of 100,000
// files so costs a frame what a folder of ten does. Rows are placed one cell height of the grid
// apart; the grid's own layout is switched off.
// Main thread. With `listOnWorker` a listing is read on a worker thread and shown as it arrives:
// each frame adds the entries read since the last one (folders still before files, each in the
// order the file system gives them), and the folder line says it is still listing until the read
// is complete, so a huge folder neither stalls the frame loop nor shows nothing for long. A newer
// listing supersedes one still being read: the old read stops and nothing more of it shows.
// Without `listOnWorker`, DirLoad lists at once (scripted runs stay repeatable).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/node.h"
#include "engine/ui/rect.h"
#include "media/folder_listing.h"
#include "media/path_operations.h"
#include "shell/back_button.h"

namespace engine {
class Button;
class Label;
class ScrollView;
}  // namespace engine

namespace media {

class FileBrowser : public engine::Component, public PathOperations {
 public:
  // Larger files are not listed.
  static constexpr std::uintmax_t kMaxFileBytes = 38'000'000;

  // Set with the scene. The entry template's root is a button with a drag-to-scroll component;
  // its child 0 holds the label and child 1 the icon sprite.
  engine::Node* ui_grid = nullptr;
  engine::NodeTemplate itemTemplate;
  engine::Node* scroll_bar = nullptr;
  engine::Button* mCancel = nullptr;  // may be absent
  engine::Button* mBackgroud = nullptr;
  engine::Label* folderLabel = nullptr;  // may be absent: shows the folder being listed
  // The browser's own widget depths count from here (set with the template), so that it draws
  // and takes touches above everything else on screen; the scroll bar goes to depthBase + 10.
  int depthBase = 0;
  // Read listings on a worker thread (set with the scene, before the browser wakes).
  bool listOnWorker = false;

  std::string filePath;
  engine::ScrollView* scrollView = nullptr;  // taken from the parent of ui_grid at set-up
  // Relayout countdown: a listing sets 1; the next frame makes it 2, the one after lays out.
  int doAlpha = 0;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // Replaces every entry with the listing of `path`.
  void DirLoad(const std::string& path);
  // Removes every entry.
  void ClearScrollView();

  struct Entry {
    std::string target;  // the full path the entry stands for
    std::string label;
    std::string icon;  // empty: the template's own icon
    bool isFile = false;
  };
  // Every entry of the folder shown, in list order.
  const std::vector<Entry>& entries() const { return entries_; }
  // The row node showing entry `index`, or nullptr while that entry is out of sight.
  engine::Node* RowFor(std::size_t index) const;
  // Scrolls the list so that entry `index` is in view (its row then exists).
  void ShowEntry(std::size_t index);
  // What tapping entry `index` does.
  void Activate(std::size_t index);
  // Pops this browser's back action and shrinks it away; later calls do nothing.
  void OnCancel();
  void Close() { OnCancel(); }

  const std::string& currentFolder() const { return currentFolder_; }
  // What the folder line says beside the folder: why the folder asked for is not the one shown
  // (it refused access) or why the list is empty (it could not be read); empty when all went well.
  const std::string& notice() const { return notice_; }
  bool isClosing() const { return closing_; }
  // A listing is being read on the worker (what has arrived of it is shown).
  bool isListing() const { return stream_ != nullptr; }

 protected:
  struct UpEntry {
    std::string target;  // empty: no up entry
    std::string icon;
  };

  virtual std::string FirstFolder() = 0;
  virtual UpEntry UpEntryFor(const std::string& path) = 0;
  // The folder listed instead of one that refused access.
  virtual std::string RetryFolder(const std::string& path) = 0;
  virtual bool Accepts(const std::string& path, std::uintmax_t size) const = 0;
  virtual std::string FileIcon() const = 0;
  // A file entry was clicked and the file is still there.
  virtual void ChooseFile(const std::string& path) = 0;
  // Variant steps of closing, after the back action is popped.
  virtual void OnClosing() {}
  // Where listings come from (the file system); the entries go to `batch` as they are read. Runs
  // on the worker with `listOnWorker`.
  virtual FolderListing ReadFolder(const std::string& path, const FolderListing::Filter& accept,
                                   const FolderListing::Batch& batch) {
    return FolderListing::Read(path, accept, batch);
  }

 private:
  std::vector<engine::Subscription> subscriptions_;
  // One listing on its way from the reader (on any thread, without touching the scene or the log)
  // to the list: the parts read so far and, once the read is over, its outcome.
  struct Stream {
    struct Part {
      int attempt = 0;  // a retry at another folder starts the list over
      std::string folder;
      std::vector<ListedEntry> folders, files;
    };
    struct Outcome {
      int attempt = 0;
      std::string folder;  // the folder listed (another than asked for when that refused access)
      std::string notice;
      std::vector<std::string> warnings;
    };
    std::mutex mutex;
    std::vector<Part> parts;           // guarded by mutex
    std::optional<Outcome> outcome;    // guarded by mutex
    std::atomic<bool> dropped{false};  // superseded: the reader stops at its next batch
  };
  void ReadListing(const std::string& path, Stream& stream);
  // Shows what has arrived of the current listing; ends it once its outcome is there.
  void TakeArrived();
  void BeginListing(const std::string& folder);
  void Append(Stream::Part& part);
  void ShowFolderLine(const std::string& folder, const std::string& note);
  void EnsureRows();
  void UpdateExtent();
  void BindRow(std::size_t row, std::size_t index);
  void PickFile(const std::string& path);
  void Relayout();
  void BindRowsInView();
  float RowPitch() const;

  std::string currentFolder_;
  std::string notice_;
  std::vector<Entry> entries_;
  std::vector<engine::Node*> rows_;            // the row nodes of this listing, in the grid
  std::vector<std::size_t> boundTo_;           // per row: the entry it shows
  std::string templateIcon_;                   // the icon a row shows when its entry names none
  engine::Node* extent_ = nullptr;             // the undrawn widget as tall as the list
  std::size_t folderEnd_ = 0;                  // where the next folder goes: after the folders, before the files
  std::size_t listed_ = 0;                     // folders and files of the listing shown so far
  std::shared_ptr<Stream> stream_;             // the listing being read, if any
  int shownAttempt_ = -1;                      // the attempt of stream_ the entries are from; -1: none yet
  std::future<void> pending_;                  // the worker reading stream_
  std::vector<std::future<void>> superseded_;  // dropped readers still stopping
  // The first entry the rows were last bound from; a listing makes it stale.
  bool bindStale_ = true;
  std::size_t boundFirst_ = 0;
  shell::ActionId backAction_ = 0;  // our entry on the back-key stack
  bool closing_ = false;
  // Lets the back action notice a browser that is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace media
