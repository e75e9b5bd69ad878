#pragma once
// The music library on screen: a search line typed into while the panel is open, a page of rows
// (title, artist, BPM, key, duration, album) drawn from a fixed pool of row nodes, so a frame costs
// the same for a hundred tracks as for a hundred thousand, column headers that sort (a second tap
// reverses), and two buttons that load the selected track to a deck. The index is brought up to
// date by a LibraryIndexer on its worker when the console starts and each time the panel opens;
// and again when the folders change (they are watched while the console runs); its progress
// shows in the status line. Two filters narrow the list: a tempo range around the tempo heard on
// the other deck (tracks without a tempo are left out while it is on) and "not played this
// session". A row goes to a deck by the load buttons, by Shift+Left or Shift+Right, or by dragging
// it onto the deck. The app links the panel to the console: `load` puts a file on a deck the way
// a file picked in the browser goes, `unplayable` tells which files were found not to decode,
// `opened` closes the console's other panels, `referenceTempo` gives the tempo to match and
// `deckAt` the deck under a point; the app also reports plays (TrackPlayed) and the decks'
// analyses (StoreAnalysis). Main thread.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "media/library/folder_watcher.h"
#include "media/library/library_database.h"
#include "media/library/library_indexer.h"

namespace engine {
class Label;
class Node;
class Panel;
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
  // The tempo heard on the deck to match, in BPM; 0 while none is known.
  std::function<double()> referenceTempo;
  // The deck under a point in UI pixels: true for the left one; nullopt over neither.
  std::function<std::optional<bool>(engine::Vec2)> deckAt;
  engine::Label* tempoFilterLabel = nullptr;  // the filters' captions, lit while on
  engine::Label* notPlayedLabel = nullptr;
  engine::Panel* fade = nullptr;       // lowered while a row is dragged, so the decks show
  engine::Label* dragLabel = nullptr;  // the dragged track's title, following the pointer
  double tempoRangePercent = 6.0;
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

  void SetTempoFilter(bool on);
  bool tempoFilter() const { return tempoFilter_; }
  void SetNotPlayedFilter(bool on);
  bool notPlayedFilter() const { return notPlayedFilter_; }
  // What the list leaves out now; the tempo range is empty while no reference tempo is known.
  LibraryFilter Filter() const;

  // The file at `path` was put on a deck (from the library or not): "not played" leaves it out.
  void TrackPlayed(const std::string& path);
  // A deck's analysis found this tempo and first beat in the file at `path`; false when the file
  // is not in the library.
  bool StoreAnalysis(const std::string& path, double bpm, double firstBeatSeconds);

  // Dragging row `row` (its track follows the pointer, the panel fades); Drop loads it to the deck
  // under the point, if any, and ends the drag. False when nothing was loaded.
  bool BeginDrag(int row);
  void DragTo(engine::Vec2 ui);
  bool Drop(engine::Vec2 ui);
  bool dragging() const { return dragRow_ >= 0; }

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
  bool LoadRow(int row, bool left);
  void SetFilter(bool& filter, bool on);
  void ShowFilters();
  void EndDrag();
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
  bool tempoFilter_ = false, notPlayedFilter_ = false;
  double shownTempo_ = 0;  // the reference tempo the list was last filtered by
  int dragRow_ = -1;
  std::string listed_;  // the status line's count, as last shown
};

}  // namespace media
