/*
 * Keeps one page of query results in step with a pool of row nodes. Anything that changes what the
 * list holds goes through Requery, which counts the matches and then calls Refill; scrolling
 * changes only the offset and calls Refill alone. Update drives the rest each frame: it collects
 * scan results and folder changes even while the panel is closed, and reads typing, keys and the
 * wheel only while it is open. The selection is a row number on the current page, not a track, so
 * code that moves the page has to adjust it.
 */
#include "media/library/library_panel.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/paths.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "media/library/library_folders.h"
#include "media/library/library_scanner.h"
#include "media/library/search_query.h"
#include "media/library/track_list_export.h"

namespace media {
namespace {

using engine::Input;
using engine::Key;

constexpr engine::Color kRowText{0.86f, 0.90f, 0.94f, 1};
constexpr engine::Color kSelectedText{0, 0.8f, 1, 1};
constexpr engine::Color kFailedText{1, 0.23f, 0.29f, 1};
constexpr engine::Color kFilterOff{0.58f, 0.63f, 0.70f, 1};
constexpr engine::Color kFilterOn{0, 0.8f, 1, 1};
constexpr float kDraggedAlpha = 0.3f;
// An upper bound above any real tempo; ShowProgress compares with it to tell "any tempo" from a
// real range.
constexpr double kAnyTempo = 1e9;

// Indexed by column, so the order has to match the headers and the texts array in Refill.
constexpr LibrarySort kColumnSort[LibraryPanel::kColumns] = {LibrarySort::Title,    LibrarySort::Artist,
                                                             LibrarySort::Bpm,      LibrarySort::Key,
                                                             LibrarySort::Duration, LibrarySort::Album};

std::string Thousands(std::int64_t n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: "12345" gets one at i = 2,
    // giving "12,345".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string Duration(double seconds) {
  if (seconds <= 0) return {};
  // Rounded before it is split, so 59.6 seconds reads "1:00" and not "0:60".
  const auto whole = std::lround(seconds);
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%ld:%02ld", whole / 60, whole % 60);
  return buffer;
}

std::string Bpm(double bpm) {
  if (bpm <= 0) return {};
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%.1f", bpm);
  return buffer;
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links, so a link to a file passes, while a dangling one fails like a
  // missing file.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ControlHeld() {
  return Input::GetKey(Key::LeftControl) || Input::GetKey(Key::RightControl) || Input::GetKey(Key::LeftCommand) ||
         Input::GetKey(Key::RightCommand);
}

bool Chord(Key key) {
  for (const Key modifier : {Key::LeftControl, Key::RightControl, Key::LeftCommand, Key::RightCommand})
    if (Input::GetKeyDownWith(modifier, key)) return true;
  return false;
}

bool ShiftChord(Key key) {
  return Input::GetKeyDownWith(Key::LeftShift, key) || Input::GetKeyDownWith(Key::RightShift, key);
}

// Steps of a tenth of a BPM, so a tempo fader at rest does not query again every frame.
double RoundedTempo(double bpm) { return bpm > 0 ? std::round(bpm * 10.0) / 10.0 : 0.0; }

// The panel that AnyOpen asks. Close, OnDestroy and the destructor clear it, each only if it still
// points to that panel, so another panel's entry survives.
LibraryPanel* openPanel = nullptr;

}  // namespace

LibraryPanel::LibraryPanel() = default;
LibraryPanel::~LibraryPanel() {
  if (openPanel == this) openPanel = nullptr;
}

void LibraryPanel::Start() {
  if (databasePath.empty())
    databasePath = (std::filesystem::path(engine::Paths::PersistentDataPath()) / LibraryDatabase::kFileName).string();
  if (folders.empty()) folders = LibraryFolders();
  // The start time doubles as the key under which this run's loads are stored; ExportHistory reads
  // back the same key.
  session_ = std::time(nullptr);
  if (!db_.Open(databasePath)) engine::Log::Error("Music library: not available in this run");
  if (panel) panel->SetActive(false);
  if (dragLabel) dragLabel->node().SetActive(false);
  ShowFilters();
  indexer_.Start(databasePath, folders);
  watcher_.Watch(folders);
  // Fills the rows from what the library file holds already; the scan just started brings its
  // changes through TakeResult later.
  Requery();
}

void LibraryPanel::OnDestroy() {
  // Text input is a global switch, so a panel destroyed while open has to turn it off itself.
  if (IsOpen()) Input::SetTextInput(false);
  watcher_.Stop();
  indexer_.Cancel();
  if (openPanel == this) openPanel = nullptr;
}

bool LibraryPanel::IsOpen() const { return panel && panel->activeSelf(); }

bool LibraryPanel::AnyOpen() { return openPanel && openPanel->IsOpen(); }

void LibraryPanel::Toggle() { IsOpen() ? Close() : Open(); }

void LibraryPanel::Open() {
  if (!panel || IsOpen()) return;
  // Called before text input is turned on, so a panel that turns it off while closing does not
  // silence this one.
  if (opened) opened();
  panel->SetActive(true);
  openPanel = this;
  Input::SetTextInput(true);
  // Files added since the last scan show up within the seconds a rescan takes.
  if (!indexer_.Start(databasePath, folders)) scanAgain_ = true;
  Requery();
}

void LibraryPanel::Close() {
  if (!panel) return;
  EndDrag();
  // Asked before the node is hidden, since IsOpen reads the node's own state.
  if (IsOpen()) Input::SetTextInput(false);
  panel->SetActive(false);
  if (openPanel == this) openPanel = nullptr;
}

void LibraryPanel::Update() {
  if (Chord(Key::L)) Toggle();
  if (auto result = indexer_.TakeResult()) {
    Requery();
    if (scanAgain_) {
      scanAgain_ = false;
      indexer_.Start(databasePath, folders);
    }
  }
  // A copy of an album sends a burst of changes: one rescan a second after the last of them.
  if (watcher_.TakeChanged()) changedAt_ = engine::Time::realtimeSinceStartup;
  // Each change moves changedAt_ on, so changes at 10.0 and 10.6 seconds give one rescan after
  // 11.6. A value of -1 means none is waiting.
  if (changedAt_ >= 0 && engine::Time::realtimeSinceStartup - changedAt_ > 1.0) {
    changedAt_ = -1;
    if (!indexer_.Start(databasePath, folders)) scanAgain_ = true;
  }
  if (!IsOpen()) return;
  // Requery stores the tempo it used in shownTempo_, which makes this false again until the
  // rounded tempo moves.
  if (tempoFilter_ && referenceTempo && RoundedTempo(referenceTempo()) != shownTempo_) Requery();
  ReadTyping();
  if (ShiftChord(Key::LeftArrow)) LoadSelected(true);
  if (ShiftChord(Key::RightArrow)) LoadSelected(false);
  if (const float wheel = Input::ScrollDelta(); wheel != 0) Scroll(wheel > 0 ? -3 : 3);
  // With nothing selected, selected_ is -1, so Down picks row 0; Up asks for row -2, which Select
  // also turns into row 0.
  if (Input::GetKeyDown(Key::DownArrow)) Select(selected_ + 1);
  if (Input::GetKeyDown(Key::UpArrow)) Select(selected_ - 1);
  if (Input::GetKeyDown(Key::PageDown)) Scroll(static_cast<std::int64_t>(rows.size()));
  if (Input::GetKeyDown(Key::PageUp)) Scroll(-static_cast<std::int64_t>(rows.size()));
  ShowProgress();
  // A load that failed since is marked on its row.
  for (std::size_t i = 0; i < rows.size() && i < page_.size(); ++i) {
    const bool failed = !LibraryScanner::IsPlayable(page_[i].path) || (unplayable && unplayable(page_[i].path));
    // The failed colour outranks the selected one, so a bad track stays marked while it is
    // selected.
    for (engine::Label* cell : rows[i].cells)
      if (cell) cell->color = failed ? kFailedText : static_cast<int>(i) == selected_ ? kSelectedText : kRowText;
  }
}

void LibraryPanel::ReadTyping() {
  // Typed text is ignored while a modifier is down, so the letter of a shortcut does not end up in
  // the search.
  if (ControlHeld()) {
    if (Chord(Key::V)) SetSearch(search_ + Input::ClipboardText());
    return;
  }
  std::string text = search_ + Input::TextTyped();
  if (Input::GetKeyDown(Key::Backspace) && !text.empty()) {
    // One whole character, however many bytes it takes.
    std::size_t cut = text.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) --cut;
    // For an "é" stored as C3 A9, cut starts on A9, a continuation byte, steps back to C3, and
    // both bytes go.
    text.erase(cut);
  }
  if (text != search_) SetSearch(text);
}

void LibraryPanel::SetSearch(const std::string& text) {
  // A text ending in a space gets one added after DisplayText, so the gap between two words lasts
  // until the next letter is typed.
  search_ = DisplayText(text) + (text.ends_with(' ') ? " " : "");
  if (searchLabel) searchLabel->text = search_.empty() ? "Type to search" : search_;
  offset_ = 0;
  selected_ = -1;
  // A column picked by SortBy stays in force across searches; relevance applies only until then.
  if (sortColumn_ < 0) sort_ = LibrarySort::Relevance;
  Requery();
}

void LibraryPanel::SortBy(int column) {
  if (column < 0 || column >= kColumns) return;
  descending_ = column == sortColumn_ ? !descending_ : false;
  sortColumn_ = column;
  sort_ = kColumnSort[column];
  offset_ = 0;
  selected_ = -1;
  for (int c = 0; c < kColumns; ++c)
    if (headers[c]) {
      std::string& text = headers[c]->text;
      // An arrow takes four bytes, a space and three of UTF-8. The old one is cut from every
      // header before the sorted column gets its own.
      if (text.ends_with(" \xE2\x96\xB2") || text.ends_with(" \xE2\x96\xBC")) text.resize(text.size() - 4);
      if (c == column) text += descending_ ? " \xE2\x96\xBC" : " \xE2\x96\xB2";
    }
  Requery();
}

void LibraryPanel::Select(int row) {
  if (page_.empty()) return;
  if (row < 0) {
    if (offset_ > 0) Scroll(-1);
    row = 0;
  } else if (row >= static_cast<int>(page_.size())) {
    // Stepping past the bottom row moves the list by one and keeps the selection on the last row:
    // with ten rows, Select(10) ends on row 9. At the end of the list Scroll changes nothing.
    Scroll(1);
    row = static_cast<int>(page_.size()) - 1;
  }
  selected_ = std::clamp(row, 0, static_cast<int>(page_.size()) - 1);
}

void LibraryPanel::Scroll(std::int64_t by) {
  const auto pageRows = static_cast<std::int64_t>(rows.size());
  // The last offset that still fills the page: 100 matches on 12 rows stop at 88, and a list
  // shorter than the page stays at 0.
  const std::int64_t last = std::max<std::int64_t>(0, count_ - pageRows);
  const std::int64_t next = std::clamp(offset_ + by, std::int64_t{0}, last);
  if (next == offset_) return;
  if (selected_ >= 0)
    selected_ = static_cast<int>(std::clamp<std::int64_t>(selected_ - (next - offset_), 0, pageRows - 1));
  offset_ = next;
  Refill();
}

bool LibraryPanel::LoadSelected(bool left) { return LoadRow(selected_, left); }

bool LibraryPanel::LoadRow(int row, bool left) {
  if (row < 0 || row >= static_cast<int>(page_.size())) {
    Status("Pick a track first");
    return false;
  }
  const LibraryTrack& track = page_[row];
  if (!IsRegularFile(track.path)) {
    Status("File not found: " + DisplayText(track.path));
    return false;
  }
  // Listed so the collection is whole, but never put on a deck where it would fail to start.
  if (!LibraryScanner::IsPlayable(track.path)) {
    Status("Not playable here: " + track.title);
    return false;
  }
  if (load) load(track.path, left);
  db_.AddHistory(session_,
                 {std::time(nullptr), left ? "left" : "right", track.path, track.title, track.artist, track.bpm});
  Status(std::string("Loaded to the ") + (left ? "left" : "right") + " deck: " + track.title);
  // True means the checks above passed. The load callback returns nothing, so a file that fails to
  // decode shows up later, through unplayable.
  return true;
}

void LibraryPanel::SetTempoFilter(bool on) { SetFilter(tempoFilter_, on); }

void LibraryPanel::SetNotPlayedFilter(bool on) { SetFilter(notPlayedFilter_, on); }

// `filter` refers to one of the two member flags, so both setters share the same reset to the top
// of the list.
void LibraryPanel::SetFilter(bool& filter, bool on) {
  filter = on;
  offset_ = 0;
  selected_ = -1;
  ShowFilters();
  Requery();
}

LibraryFilter LibraryPanel::Filter() const {
  LibraryFilter filter;
  filter.notPlayed = notPlayedFilter_;
  const double tempo = tempoFilter_ && referenceTempo ? RoundedTempo(referenceTempo()) : 0.0;
  if (tempo > 0) {
    // With the default 6 percent, a reference of 128 BPM gives 120.32 to 135.68.
    filter.minBpm = tempo * (1.0 - tempoRangePercent / 100.0);
    filter.maxBpm = tempo * (1.0 + tempoRangePercent / 100.0);
  } else if (tempoFilter_) {
    // Nothing to match yet: every track with a tempo.
    filter.maxBpm = kAnyTempo;
  }
  return filter;
}

void LibraryPanel::ShowFilters() {
  if (tempoFilterLabel) tempoFilterLabel->color = tempoFilter_ ? kFilterOn : kFilterOff;
  if (notPlayedLabel) notPlayedLabel->color = notPlayedFilter_ ? kFilterOn : kFilterOff;
}

void LibraryPanel::TrackPlayed(const std::string& path) {
  db_.MarkPlayed(path);
  // Without the filter a play does not change which tracks are listed, so the query is spared.
  if (notPlayedFilter_) Requery();
}

bool LibraryPanel::StoreAnalysis(const std::string& path, double bpm, double firstBeatSeconds) {
  if (!db_.StoreAnalysis(path, bpm, firstBeatSeconds)) return false;
  // A new tempo can alter the BPM column, the order and what the tempo filter lets through.
  Requery();
  return true;
}

bool LibraryPanel::BeginDrag(int row) {
  if (row < 0 || row >= static_cast<int>(page_.size())) return false;
  selected_ = row;
  dragRow_ = row;
  if (fade) fade->alpha = kDraggedAlpha;
  if (dragLabel) {
    dragLabel->text = page_[row].title;
    dragLabel->node().SetActive(true);
  }
  return true;
}

void LibraryPanel::DragTo(engine::Vec2 ui) {
  if (dragging() && dragLabel) dragLabel->node().SetWorldPosition(ui);
}

bool LibraryPanel::Drop(engine::Vec2 ui) {
  if (!dragging()) return false;
  // Copied first because EndDrag resets dragRow_; the drag ends even when no deck is under the
  // point.
  const int row = dragRow_;
  EndDrag();
  const std::optional<bool> deck = deckAt ? deckAt(ui) : std::nullopt;
  // Tests whether a deck was found, not which one: the right deck is an optional that holds false.
  return deck && LoadRow(row, *deck);
}

void LibraryPanel::EndDrag() {
  dragRow_ = -1;
  if (fade) fade->alpha = 1;
  if (dragLabel) dragLabel->node().SetActive(false);
}

bool LibraryPanel::ExportHistory() {
  const auto entries = db_.History(session_);
  if (entries.empty()) {
    Status("Nothing loaded from the library yet");
    return false;
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::filesystem::path base =
      std::filesystem::path(engine::Paths::PersistentDataPath()) / ("setlist-" + std::string(stamp));
  for (const auto& [extension, text] :
       {std::pair{".txt", HistoryText(entries)}, std::pair{".csv", HistoryCsv(entries)}}) {
    const std::string path = base.string() + extension;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so a write that fails only then, as on a full disk, is caught by
    // the check below.
    out.close();
    if (!out) {
      engine::Log::Error("Music library: cannot write " + path);
      Status("Cannot write " + path);
      return false;
    }
  }
  engine::Log::Info("Music library: set list written to " + base.string() + ".txt and .csv");
  Status("Set list saved: " + base.filename().string() + ".txt/.csv");
  return true;
}

void LibraryPanel::Requery() {
  shownTempo_ = tempoFilter_ && referenceTempo ? RoundedTempo(referenceTempo()) : 0.0;
  count_ = db_.Count(search_, Filter());
  // A list that shrank pulls the offset back onto a match: offset 40 with 5 matches left becomes
  // 4. Refill relies on this and on count_ being current.
  offset_ = std::clamp<std::int64_t>(offset_, 0, std::max<std::int64_t>(0, count_ - 1));
  Refill();
}

void LibraryPanel::Refill() {
  page_ = db_.Find(search_, sort_, descending_, offset_, static_cast<std::int64_t>(rows.size()), Filter(), count_);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const bool filled = i < page_.size();
    if (rows[i].node) rows[i].node->SetActive(filled);
    if (!filled) continue;
    const LibraryTrack& t = page_[i];
    const std::string missing = !LibraryScanner::IsPlayable(t.path) ? " (not playable here)"
                                : t.tagsRead                        ? ""
                                                                    : " (no tags)";
    const std::string texts[kColumns] = {t.title + missing,           t.artist, Bpm(t.bpm), t.key,
                                         Duration(t.durationSeconds), t.album};
    for (int c = 0; c < kColumns; ++c)
      if (rows[i].cells[c]) rows[i].cells[c]->text = texts[c];
  }
  // A shorter page pulls the selection up to its last row; an empty page gives -1, nothing
  // selected.
  if (selected_ >= static_cast<int>(page_.size())) selected_ = static_cast<int>(page_.size()) - 1;
  ShowProgress();
}

void LibraryPanel::ShowProgress() {
  if (!statusLabel) return;
  if (indexer_.Running()) {
    // The total is known once the folders are walked.
    statusLabel->text = indexer_.Total() == 0
                            ? std::string("Indexing\xE2\x80\xA6")
                            : "Indexing " + Thousands(indexer_.Done()) + " of " + Thousands(indexer_.Total());
    return;
  }
  // Only progress, an empty line or the last count is replaced here, so a message set by Status
  // stays readable until a scan runs or another message comes.
  if (statusLabel->text.starts_with("Indexing") || statusLabel->text.empty() || statusLabel->text == listed_) {
    const LibraryFilter filter = Filter();
    listed_ = Thousands(count_) + (count_ == 1 ? " track" : " tracks");
    if (filter.HasTempoRange() && filter.maxBpm < kAnyTempo)
      listed_ += " at " + Bpm(filter.minBpm) + "\xE2\x80\x93" + Bpm(filter.maxBpm) + " BPM";
    else if (tempoFilter_)
      listed_ += ", no deck tempo to match";
    statusLabel->text = listed_;
  }
}

void LibraryPanel::Status(const std::string& text) {
  if (statusLabel) statusLabel->text = text;
}

}  // namespace media
