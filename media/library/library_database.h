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

// What a list leaves out besides the search. A tempo range keeps only tracks with a tempo in it.
struct LibraryFilter {
  double minBpm = 0.0, maxBpm = 0.0;  // both 0: any tempo, and tracks without one
  bool notPlayed = false;             // leave out what MarkPlayed named on this connection

  bool HasTempoRange() const { return maxBpm > 0.0; }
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
  // track when empty) and `filter` in `sort` order, `limit` of them from `offset`. `matching` is
  // Count(search, filter) when the caller has it (it saves counting again), else -1.
  std::vector<LibraryTrack> Find(std::string_view search, LibrarySort sort, bool descending, std::int64_t offset,
                                 std::int64_t limit, const LibraryFilter& filter = {}, std::int64_t matching = -1);
  std::int64_t Count(std::string_view search, const LibraryFilter& filter = {});
  std::optional<LibraryTrack> FindPath(const std::string& path);

  // The deck analysis's tempo and first beat for the track at `path`; sorting and the tempo
  // range use it from then on in place of the tag's. False when no track has that path. A rescan
  // that finds the file changed forgets it.
  bool StoreAnalysis(const std::string& path, double bpm, double firstBeatSeconds);
  // The file at `path` was played in this session: a notPlayed filter leaves it out. Kept by this
  // connection only, and forgotten when it closes.
  void MarkPlayed(const std::string& path);

  bool AddHistory(std::int64_t session, const HistoryEntry& entry);
  // The given session's plays in order; session 0 means the latest session.
  std::vector<HistoryEntry> History(std::int64_t session = 0);

 private:
  bool CreateSchema();
  // Fills temp.matched with the tracks matching the full-text query `match`, unless it holds them
  // already and no other connection has written since. False on failure.
  bool Matched(const std::string& match);
  engine::SqlStatement& Cached(engine::SqlStatement& slot, const char* sql);

  engine::SqlDatabase db_;
  std::string movedAside_;
  std::string matchedText_, matchedVersion_;  // what temp.matched holds, and when
  engine::SqlStatement upsert_, remove_, findPath_, addHistory_, storeAnalysis_, markPlayed_;
};

}  // namespace media
