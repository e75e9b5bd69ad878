#pragma once
// The music library on screen: a search line typed into while the panel is open, a page of rows
// (title, artist, BPM, key, duration, album) drawn from a fixed pool of row nodes, so a frame costs
// the same for a hundred tracks as for a hundred thousand, column headers that sort (a second tap
// reverses), and two buttons that load the selected track to a deck. The index is brought up to
// date by a LibraryIndexer on its worker when the console starts and each time the panel opens;
// and again when the folders change (they are watched while the console runs); its progress
// shows in the status line. The app links the panel to the console: `load` puts a
// file on a deck the way a file picked in the browser goes, `unplayable` tells which files were
// found not to decode, `opened` closes the console's other panels. Main thread.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "media/library/folder_watcher.h"
#include "media/library/library_database.h"
#include "media/library/library_indexer.h"

namespace engine {
class Label;
class Node;
}  // namespace engine

namespace media {

class LibraryPanel : public engine::Component {
 public:
  static constexpr int kColumns = 6;  // title, artist, BPM, key, duration, album
  struct Row {
    engine::Node* node = nullptr;
    std::array<engine::Label*, kColumns> cells{};
  };

  // Links set with the scene.
  engine::Node* panel = nullptr;  // shown while open
  engine::Label* searchLabel = nullptr;
  engine::Label* statusLabel = nullptr;
  std::vector<Row> rows;
  std::array<engine::Label*, kColumns> headers{};
  std::function<void(const std::string& path, bool left)> load;
  std::function<bool(const std::string& path)> unplayable;
  std::function<void()> opened;
  // Empty: library.db in the persistent folder; folders empty: LibraryFolders().
  std::string databasePath;
  std::vector<std::string> folders;

  LibraryPanel();
  ~LibraryPanel() override;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void Toggle();
  void Open();
  void Close();
  bool IsOpen() const;
  // A library panel is open in some scene (the console's shortcuts yield to its typing).
  static bool AnyOpen();

  void SetSearch(const std::string& text);
  const std::string& search() const { return search_; }
  // The column's order; the column already in use reverses instead.
  void SortBy(int column);
  void Select(int row);
  void Scroll(std::int64_t rows);
  // Loads the selected track: false (and the status says why) when none is selected or its file
  // is gone.
  bool LoadSelected(bool left);

  // Writes this session's history as setlist-<time>.txt and .csv into the persistent folder; the
  // status line names them or says what failed.
  bool ExportHistory();

  std::int64_t matches() const { return count_; }
  std::int64_t offset() const { return offset_; }
  // The tracks on the rows now, top first.
  const std::vector<LibraryTrack>& visible() const { return page_; }

 private:
  void Requery();
  void Refill();
  void ReadTyping();
  void ShowProgress();
  void Status(const std::string& text);

  LibraryDatabase db_;
  LibraryIndexer indexer_;
  FolderWatcher watcher_;
  double changedAt_ = -1;  // when the watcher last saw a change not yet rescanned
  std::string search_;
  LibrarySort sort_ = LibrarySort::Relevance;
  int sortColumn_ = -1;
  bool descending_ = false;
  std::int64_t offset_ = 0, count_ = 0;
  int selected_ = -1;  // row index on the page
  std::vector<LibraryTrack> page_;
  std::int64_t session_ = 0;
  bool scanAgain_ = false;
};

}  // namespace media
