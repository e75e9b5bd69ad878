#pragma once
// The music library's index: one SQLite file in the persistent folder (library.db) holding the
// tracks, a full-text index over their titles, artists, albums and genres, and the history of what
// was played. A damaged file is moved aside with a warning and replaced by an empty library that
// the next scan fills again. One object per thread: the indexer's worker writes through its own,
// the panel and the tool read through theirs (the file's write-ahead log lets them meet).
// Nothing here throws; failures are logged and read as empty results.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/store/sql_database.h"
#include "media/library/library_sort.h"
#include "media/library/library_track.h"

namespace media {

struct HistoryEntry {
  std::int64_t playedAt = 0;  // seconds since the epoch
  std::string deck;           // "left" or "right"
  std::string path, title, artist;
  double bpm = 0.0;
};

class LibraryDatabase {
 public:
  static constexpr const char* kFileName = "library.db";
  // Relevance order holds for searches matching at most this many tracks; larger ones list by title.
  static constexpr std::int64_t kMostRanked = 10000;

  // Creates the file when missing. False only when no library could be opened at all.
  bool Open(const std::string& path);
  void Close() { db_.Close(); }
  bool IsOpen() const { return db_.IsOpen(); }
  // Where a damaged file went, when Open moved one aside.
  const std::string& MovedAside() const { return movedAside_; }
  engine::SqlDatabase& Sql() { return db_; }

  // --- the indexer's side; writes belong in an engine::SqlTransaction on Sql() ---
  struct Stamp {
    std::int64_t id = 0, size = 0, mtimeNs = 0;
  };
  std::unordered_map<std::string, Stamp> Stamps();
  // Inserts or replaces the track with the same path; the time it was first added is kept.
  bool Upsert(const LibraryTrack& track);
  bool Remove(std::int64_t id);

  // --- the readers' side ---
  // Tracks matching `search` (every word as a prefix of title, artist, album or genre; every
  // track when empty) in `sort` order, `limit` of them from `offset`.
  std::vector<LibraryTrack> Find(std::string_view search, LibrarySort sort, bool descending, std::int64_t offset,
                                 std::int64_t limit);
  std::int64_t Count(std::string_view search);
  std::optional<LibraryTrack> FindPath(const std::string& path);

  bool AddHistory(std::int64_t session, const HistoryEntry& entry);
  // The given session's plays in order; session 0 means the latest session.
  std::vector<HistoryEntry> History(std::int64_t session = 0);

 private:
  bool CreateSchema();
  engine::SqlStatement& Cached(engine::SqlStatement& slot, const char* sql);

  engine::SqlDatabase db_;
  std::string movedAside_;
  engine::SqlStatement upsert_, remove_, findPath_, addHistory_;
};

}  // namespace media
