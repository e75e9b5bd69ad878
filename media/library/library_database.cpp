/*
 * Stores tracks and the play history in SQLite and answers paged, filtered searches over them.
 * Open must come first: it prepares the tables through CreateSchema and swaps a damaged file for
 * an empty one. Find and Count build their SQL from the same helpers with fixed parameter numbers:
 * ?1 limit, ?2 offset, ?3 search, ?4 and ?5 tempo range. Triggers keep the full-text index in
 * step, so Upsert and Remove write to the tracks table alone. Matched puts a search's ids in
 * temp.matched, and matchedText_ and matchedVersion_ record what that table holds.
 */
#include "media/library/library_database.h"

#include <ctime>
#include <string>

#include "engine/core/log.h"
#include "engine/store/move_aside.h"
#include "media/library/search_query.h"

namespace media {
namespace {

constexpr int kSchemaVersion = 3;
// A filtered list with at least this many tracks is paged through its order's index.
constexpr std::int64_t kDenseMatches = 1000;

// With content='tracks' the full-text table holds only the index, not the texts. The delete and
// update triggers must therefore hand it the old words exactly as they were indexed, or stale
// entries would stay behind. `tempo` is computed on reading: a `bpm` of 120 gives 120 while
// analysed_bpm is 0, and 124.5 once analysed_bpm is 124.5.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS tracks(
  id INTEGER PRIMARY KEY,
  path TEXT NOT NULL UNIQUE,
  title TEXT NOT NULL DEFAULT '', artist TEXT NOT NULL DEFAULT '', album TEXT NOT NULL DEFAULT '',
  genre TEXT NOT NULL DEFAULT '', musical_key TEXT NOT NULL DEFAULT '',
  year INTEGER NOT NULL DEFAULT 0, duration REAL NOT NULL DEFAULT 0, bpm REAL NOT NULL DEFAULT 0,
  has_cover INTEGER NOT NULL DEFAULT 0, tags_read INTEGER NOT NULL DEFAULT 0,
  size INTEGER NOT NULL DEFAULT 0, mtime_ns INTEGER NOT NULL DEFAULT 0, added_at INTEGER NOT NULL DEFAULT 0,
  analysed_bpm REAL NOT NULL DEFAULT 0, first_beat REAL NOT NULL DEFAULT 0,
  tempo REAL GENERATED ALWAYS AS (CASE WHEN analysed_bpm > 0 THEN analysed_bpm ELSE bpm END) VIRTUAL);
CREATE INDEX IF NOT EXISTS tracks_title ON tracks(title COLLATE NOCASE);
CREATE INDEX IF NOT EXISTS tracks_artist ON tracks(artist COLLATE NOCASE);
CREATE INDEX IF NOT EXISTS tracks_album ON tracks(album COLLATE NOCASE);
CREATE INDEX IF NOT EXISTS tracks_tempo ON tracks(tempo);
CREATE INDEX IF NOT EXISTS tracks_added ON tracks(added_at);
CREATE VIRTUAL TABLE IF NOT EXISTS tracks_fts USING fts5(
  title, artist, album, genre, content='tracks', content_rowid='id', tokenize='unicode61 remove_diacritics 2',
  prefix='1 2');
INSERT INTO tracks_fts(tracks_fts, rank) VALUES('rank', 'bm25(10.0, 6.0, 3.0, 1.0)');
CREATE TRIGGER IF NOT EXISTS tracks_ai AFTER INSERT ON tracks BEGIN
  INSERT INTO tracks_fts(rowid, title, artist, album, genre) VALUES (new.id, new.title, new.artist, new.album, new.genre);
END;
CREATE TRIGGER IF NOT EXISTS tracks_ad AFTER DELETE ON tracks BEGIN
  INSERT INTO tracks_fts(tracks_fts, rowid, title, artist, album, genre)
    VALUES ('delete', old.id, old.title, old.artist, old.album, old.genre);
END;
CREATE TRIGGER IF NOT EXISTS tracks_au AFTER UPDATE ON tracks BEGIN
  INSERT INTO tracks_fts(tracks_fts, rowid, title, artist, album, genre)
    VALUES ('delete', old.id, old.title, old.artist, old.album, old.genre);
  INSERT INTO tracks_fts(rowid, title, artist, album, genre) VALUES (new.id, new.title, new.artist, new.album, new.genre);
END;
CREATE TABLE IF NOT EXISTS history(
  id INTEGER PRIMARY KEY, session INTEGER NOT NULL, played_at INTEGER NOT NULL, deck TEXT NOT NULL,
  path TEXT NOT NULL, title TEXT NOT NULL, artist TEXT NOT NULL, bpm REAL NOT NULL);
CREATE INDEX IF NOT EXISTS history_session ON history(session, id);
)sql";

// Version 2's tracks learn the deck analysis's tempo; the tag's stays in `bpm` as the fallback.
constexpr const char* kAnalysisColumns = R"sql(
ALTER TABLE tracks ADD COLUMN analysed_bpm REAL NOT NULL DEFAULT 0;
ALTER TABLE tracks ADD COLUMN first_beat REAL NOT NULL DEFAULT 0;
ALTER TABLE tracks ADD COLUMN tempo REAL GENERATED ALWAYS AS (CASE WHEN analysed_bpm > 0 THEN analysed_bpm ELSE bpm END) VIRTUAL;
DROP INDEX IF EXISTS tracks_bpm;
)sql";

// ReadTrack takes these by position, 0 to 16, so a column added or moved here must be added or
// moved there too. The query has to name the table `t`.
constexpr const char* kColumns =
    "t.id, t.path, t.title, t.artist, t.album, t.genre, t.musical_key, t.year, t.duration, t.tempo, t.has_cover, "
    "t.tags_read, t.size, t.mtime_ns, t.added_at, t.analysed_bpm > 0, t.first_beat";

// Fixed texts only: the user's choice picks one of these, it never becomes SQL itself. Ties fall
// back to the title and then the id, so a page boundary never shows a row twice.
const char* OrderBy(LibrarySort sort, bool descending) {
  // A descending order turns the id round together with the title or date, so an index on that
  // column can simply be read backwards.
  switch (sort) {
    case LibrarySort::Relevance:
      // bm25 gives better matches lower numbers, so the ascending form puts the best first. It
      // works only in a query with MATCH on tracks_fts, which is why Find changes Relevance to
      // Title when there is no search text.
      return descending ? "bm25(tracks_fts, 10.0, 6.0, 3.0, 1.0) DESC, t.id"
                        : "bm25(tracks_fts, 10.0, 6.0, 3.0, 1.0), t.id";
    case LibrarySort::Title:
      return descending ? "t.title COLLATE NOCASE DESC, t.id DESC" : "t.title COLLATE NOCASE, t.id";
    case LibrarySort::Artist:
      return descending ? "t.artist COLLATE NOCASE DESC, t.title COLLATE NOCASE DESC, t.id DESC"
                        : "t.artist COLLATE NOCASE, t.title COLLATE NOCASE, t.id";
    case LibrarySort::Album:
      return descending ? "t.album COLLATE NOCASE DESC, t.title COLLATE NOCASE DESC, t.id DESC"
                        : "t.album COLLATE NOCASE, t.title COLLATE NOCASE, t.id";
    case LibrarySort::Bpm:
      return descending ? "t.tempo DESC, t.title COLLATE NOCASE DESC, t.id DESC"
                        : "t.tempo, t.title COLLATE NOCASE, t.id";
    case LibrarySort::Key:
      return descending ? "t.musical_key DESC, t.title COLLATE NOCASE DESC, t.id DESC"
                        : "t.musical_key, t.title COLLATE NOCASE, t.id";
    case LibrarySort::Duration:
      return descending ? "t.duration DESC, t.id DESC" : "t.duration, t.id";
    case LibrarySort::Added:
      return descending ? "t.added_at DESC, t.id DESC" : "t.added_at, t.id";
  }
  return "t.title COLLATE NOCASE, t.id";
}

LibraryTrack ReadTrack(const engine::SqlStatement& row) {
  LibraryTrack track;
  track.id = row.ColumnInt(0);
  track.path = row.ColumnText(1);
  track.title = row.ColumnText(2);
  track.artist = row.ColumnText(3);
  track.album = row.ColumnText(4);
  track.genre = row.ColumnText(5);
  track.key = row.ColumnText(6);
  track.year = static_cast<int>(row.ColumnInt(7));
  track.durationSeconds = row.ColumnReal(8);
  // This is the `tempo` column, so it holds the analysed value when there is one and not
  // necessarily the `bpm` column that Upsert writes.
  track.bpm = row.ColumnReal(9);
  track.hasCover = row.ColumnInt(10) != 0;
  track.tagsRead = row.ColumnInt(11) != 0;
  track.size = row.ColumnInt(12);
  track.mtimeNs = row.ColumnInt(13);
  track.addedAt = row.ColumnInt(14);
  track.bpmAnalysed = row.ColumnInt(15) != 0;
  track.firstBeatSeconds = row.ColumnReal(16);
  return track;
}

// The conditions of `filter` after WHERE or AND, as fixed texts around parameters ?4 and ?5. Plays
// are matched by id, which every index of the tracks holds, so a tempo range is counted from its
// index alone.
std::string FilterSql(const LibraryFilter& filter) {
  std::string sql;
  // Both ends belong to the range. The test against 0 matters when minBpm is 0: a range of 0 to 90
  // would otherwise let in tracks whose tempo is unknown and stored as 0.
  if (filter.HasTempoRange()) sql += " AND t.tempo > 0 AND t.tempo BETWEEN ?4 AND ?5";
  // A played path that is not in the library joins to no track and so excludes nothing.
  if (filter.notPlayed) sql += " AND t.id NOT IN (SELECT p.id FROM temp.played q JOIN tracks p ON p.path = q.path)";
  return sql;
}

void BindFilter(engine::SqlStatement& statement, const LibraryFilter& filter) {
  // Same condition as in FilterSql: without a tempo range the statement has no ?4 and ?5 to bind.
  if (filter.HasTempoRange()) statement.BindReal(4, filter.minBpm).BindReal(5, filter.maxBpm);
}

// SELECT `what` over the tracks matching the search (?3) and the filter. Ranked, or without a
// filter, the full-text table joins in (for its bm25 rank). Filtered, the search's matches are the
// set in temp.matched (see Matched) the tracks are looked up in, so a tempo range is walked in its
// own index or, when `index` is given, the order's index is walked and the rest tested row by row.
std::string MatchingSql(const char* what, bool match, bool ranked, const LibraryFilter& filter,
                        const char* index = nullptr) {
  // Every branch ends in a complete WHERE, so FilterSql can append its " AND ..." parts. A search
  // with a tempo range becomes "... FROM tracks t WHERE +t.id IN (SELECT id FROM temp.matched) AND
  // t.tempo > 0 AND t.tempo BETWEEN ?4 AND ?5". The plus sign keeps SQLite from looking rows up by
  // id, which leaves the tempo index free to drive the query.
  std::string sql = std::string("SELECT ") + what;
  const std::string tracks = index ? std::string(" FROM tracks t INDEXED BY ") + index : " FROM tracks t";
  if (!match)
    sql += tracks + " WHERE 1";
  else if (ranked || !(filter.HasTempoRange() || filter.notPlayed))
    sql += " FROM tracks_fts JOIN tracks t ON t.id = tracks_fts.rowid WHERE tracks_fts MATCH ?3";
  else
    sql += tracks + (filter.HasTempoRange() ? " WHERE +t.id" : " WHERE t.id") + " IN (SELECT id FROM temp.matched)";
  return sql + FilterSql(filter);
}

// The index that holds the tracks in this order, where there is one of its own.
const char* SortIndex(LibrarySort sort) {
  // The names must match the indexes in kSchema: INDEXED BY makes the statement fail to prepare
  // when the index does not exist. For the orders that give nullptr, SQLite picks its own plan.
  switch (sort) {
    case LibrarySort::Title:
      return "tracks_title";
    case LibrarySort::Artist:
      return "tracks_artist";
    case LibrarySort::Album:
      return "tracks_album";
    case LibrarySort::Added:
      return "tracks_added";
    default:
      return nullptr;
  }
}

}  // namespace

bool LibraryDatabase::Open(const std::string& path) {
  movedAside_.clear();
  matchedText_.clear();
  // These were prepared on the previous connection and cannot run on the new one; Cached prepares
  // each again at its first use.
  upsert_ = {}, remove_ = {}, findPath_ = {}, addHistory_ = {}, storeAnalysis_ = {}, markPlayed_ = {};
  if (db_.Open(path) && CreateSchema()) return true;
  const bool damaged = db_.LastFailureIsDamage();
  const std::string reason = db_.LastError();
  db_.Close();
  // A failure other than damage, such as a missing permission, leaves the file where it is, since
  // its contents may be intact.
  if (!damaged) {
    engine::Log::Error("Music library: cannot open " + path + ": " + reason);
    return false;
  }
  std::string problem;
  movedAside_ = engine::MoveAside(path, problem);
  if (movedAside_.empty()) {
    engine::Log::Error("Music library: " + path + " is damaged and cannot be moved aside: " + problem);
    return false;
  }
  engine::Log::Warning("Music library: " + path + " was damaged (" + reason + "); kept as " + movedAside_ +
                       ", the library is rebuilt by the next scan");
  if (db_.Open(path) && CreateSchema()) return true;
  engine::Log::Error("Music library: cannot create " + path + ": " + db_.LastError());
  db_.Close();
  return false;
}

bool LibraryDatabase::CreateSchema() {
  // The first read shows a damaged file; an integrity check of a big library would cost seconds.
  const auto version = db_.QueryText("PRAGMA user_version");
  if (!version || !db_.QueryText("SELECT COUNT(*) FROM sqlite_schema")) return false;
  // The temporary tables (the plays, a search's matches) live in memory.
  if (!db_.Exec("PRAGMA temp_store=MEMORY;"
                "CREATE TEMP TABLE IF NOT EXISTS played(path TEXT PRIMARY KEY);"
                "CREATE TEMP TABLE IF NOT EXISTS matched(id INTEGER PRIMARY KEY)"))
    return false;
  // A version 4 file, say, returns here before any table is altered or its number lowered. The
  // temporary tables exist by then, so filters and MarkPlayed have what they need.
  if (std::stoi(*version) > kSchemaVersion) {
    engine::Log::Warning("Music library: the file was written by a newer version; reading it as it is");
    return true;
  }
  engine::SqlTransaction transaction(db_);
  const int old = std::stoi(*version);
  // Version 1's full-text index had no prefix tables: it is made again from the tracks.
  const bool upgrade = old == 1;
  // The order matters for versions 1 and 2. Their `tracks` table exists already, so kSchema will
  // not add columns to it, yet its tracks_tempo index needs `tempo`: the ALTERs go first. Version
  // 1 also drops tracks_fts before kSchema creates it anew, and the rebuild then fills the empty
  // index. A new file, version 0, needs only kSchema. The version number is set in the same
  // transaction, so it is committed together with the tables it describes.
  if (!transaction.active() || (old >= 1 && old < 3 && !db_.Exec(kAnalysisColumns)) ||
      (upgrade && !db_.Exec("DROP TABLE IF EXISTS tracks_fts")) || !db_.Exec(kSchema) ||
      (upgrade && !db_.Exec("INSERT INTO tracks_fts(tracks_fts) VALUES('rebuild')")) ||
      !db_.Exec(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str()))
    return false;
  return transaction.Commit();
}

engine::SqlStatement& LibraryDatabase::Cached(engine::SqlStatement& slot, const char* sql) {
  // `sql` counts only while the slot is empty; later calls reuse the prepared statement whatever
  // text they pass. The reset comes before each use because SQLite refuses new values on a
  // statement that has been stepped and not reset.
  if (!slot) slot = db_.Prepare(sql);
  slot.Reset();
  return slot;
}

std::unordered_map<std::string, LibraryDatabase::Stamp> LibraryDatabase::Stamps() {
  std::unordered_map<std::string, Stamp> stamps;
  auto statement = db_.Prepare("SELECT path, id, size, mtime_ns FROM tracks");
  while (statement.Step())
    stamps.emplace(statement.ColumnText(0),
                   Stamp{statement.ColumnInt(1), statement.ColumnInt(2), statement.ColumnInt(3)});
  return stamps;
}

bool LibraryDatabase::Upsert(const LibraryTrack& track) {
  matchedText_.clear();  // this connection's own writes leave data_version as it was
  // On a known path the row keeps its id and added_at, as neither is in the update list. The
  // analysis is set back to 0 because it belonged to the file's earlier contents: a track with tag
  // 120 and analysis 124.5 sorts by the newly read tag again until StoreAnalysis runs.
  auto& statement = Cached(upsert_,
                           "INSERT INTO tracks(path, title, artist, album, genre, musical_key, year, duration, bpm, "
                           "has_cover, tags_read, size, mtime_ns, added_at) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14) "
                           "ON CONFLICT(path) DO UPDATE SET title=?2, artist=?3, album=?4, genre=?5, musical_key=?6, "
                           "year=?7, duration=?8, bpm=?9, has_cover=?10, tags_read=?11, size=?12, mtime_ns=?13, "
                           "analysed_bpm=0, first_beat=0");
  statement.Bind(1, track.path)
      .Bind(2, track.title)
      .Bind(3, track.artist)
      .Bind(4, track.album)
      .Bind(5, track.genre)
      .Bind(6, track.key)
      .Bind(7, std::int64_t{track.year})
      .BindReal(8, track.durationSeconds)
      .BindReal(9, track.bpm)
      .Bind(10, std::int64_t{track.hasCover})
      .Bind(11, std::int64_t{track.tagsRead})
      .Bind(12, track.size)
      .Bind(13, track.mtimeNs)
      .Bind(14, track.addedAt);
  if (statement.Run()) return true;
  engine::Log::Error("Music library: cannot store " + track.path + ": " + statement.Error());
  return false;
}

bool LibraryDatabase::Remove(std::int64_t id) {
  matchedText_.clear();
  // The tracks_ad trigger takes the track's words out of the full-text index in the same
  // statement.
  auto& statement = Cached(remove_, "DELETE FROM tracks WHERE id=?1");
  return statement.Bind(1, id).Run();
}

std::vector<LibraryTrack> LibraryDatabase::Find(std::string_view search, LibrarySort sort, bool descending,
                                                std::int64_t offset, std::int64_t limit, const LibraryFilter& filter,
                                                std::int64_t matching) {
  std::vector<LibraryTrack> tracks;
  const std::string match = FtsPrefixQuery(search);
  // Ranking costs time in proportion to the search's matches, filtered or not; a search that
  // matches this many tracks (a letter or two typed) lists them by title until the next letters
  // narrow it.
  if (sort == LibrarySort::Relevance && (match.empty() || Count(search) > kMostRanked)) sort = LibrarySort::Title;
  const bool ranked = sort == LibrarySort::Relevance;
  const bool filtered = filter.HasTempoRange() || filter.notPlayed;
  // A filter that leaves many tracks finds a page soonest by walking the order's index; one that
  // leaves few, by sorting those few.
  const char* index = filtered && !ranked ? SortIndex(sort) : nullptr;
  // At 1000 matches the order's index stays, and the walk can stop once the page is full; at 999
  // it is dropped.
  if (index && (matching >= 0 ? matching : Count(search, filter)) < kDenseMatches) index = nullptr;
  const std::string sql = MatchingSql(kColumns, !match.empty(), ranked, filter, index) + " ORDER BY " +
                          OrderBy(sort, descending) + " LIMIT ?1 OFFSET ?2";
  // Prepared afresh on each call, since the text varies with search, order and filter. The rows
  // before `offset` are still walked: offset 200 with limit 100 passes 200 rows to return the next
  // 100.
  auto statement = db_.Prepare(sql.c_str());
  statement.Bind(1, limit).Bind(2, offset);
  if (!match.empty()) statement.Bind(3, match);
  BindFilter(statement, filter);
  while (statement.Step()) tracks.push_back(ReadTrack(statement));
  // Rows read before the failure are still returned.
  if (statement.Failed()) engine::Log::Error("Music library: search failed: " + statement.Error());
  return tracks;
}

bool LibraryDatabase::Matched(const std::string& match) {
  // Another connection's commit (a scan) changes data_version; this connection's own writes do not.
  const auto version = db_.QueryText("PRAGMA data_version");
  if (!version) return false;
  // `match` must not be empty, because an empty matchedText_ stands for "nothing usable" and would
  // compare equal.
  if (match == matchedText_ && *version == matchedVersion_) return true;
  // Cleared before the table is touched, so a failure between the delete and the fill cannot leave
  // a partial set that passes for the old search.
  matchedText_.clear();
  auto fill = db_.Prepare("INSERT INTO temp.matched SELECT rowid FROM tracks_fts WHERE tracks_fts MATCH ?1");
  if (!db_.Exec("DELETE FROM temp.matched") || !fill.Bind(1, match).Run()) {
    engine::Log::Error("Music library: search failed: " + db_.Message());
    return false;
  }
  matchedText_ = match;
  // The number was read before the fill. If another connection commits in between, the next call
  // sees a different number and fills again.
  matchedVersion_ = *version;
  return true;
}

std::int64_t LibraryDatabase::Count(std::string_view search, const LibraryFilter& filter) {
  const std::string match = FtsPrefixQuery(search);
  std::string sql;
  if (filter.HasTempoRange() || filter.notPlayed) {
    // A filtered count reads temp.matched, so the set has to be current before the query runs.
    if (!match.empty() && !Matched(match)) return 0;
    sql = MatchingSql("COUNT(*)", !match.empty(), false, filter);
  } else
    sql = match.empty() ? "SELECT COUNT(*) FROM tracks" : "SELECT COUNT(*) FROM tracks_fts WHERE tracks_fts MATCH ?3";
  auto statement = db_.Prepare(sql.c_str());
  // The number stays ?3 although ?1 and ?2 do not occur here, so one helper's text serves both
  // Count and Find.
  if (!match.empty()) statement.Bind(3, match);
  BindFilter(statement, filter);
  // A failed query counts as 0, the same as no match.
  return statement.Step() ? statement.ColumnInt(0) : 0;
}

std::optional<LibraryTrack> LibraryDatabase::FindPath(const std::string& path) {
  auto& statement = Cached(findPath_, (std::string("SELECT ") + kColumns + " FROM tracks t WHERE t.path=?1").c_str());
  statement.Bind(1, path);
  if (!statement.Step()) return std::nullopt;
  return ReadTrack(statement);
}

bool LibraryDatabase::StoreAnalysis(const std::string& path, double bpm, double firstBeatSeconds) {
  // matchedText_ may stay as it is: the tempo is not among the searched texts, so the same tracks
  // still match. A `bpm` of 0 makes `tempo` fall back to the tag's value.
  auto& statement = Cached(storeAnalysis_, "UPDATE tracks SET analysed_bpm=?2, first_beat=?3 WHERE path=?1");
  statement.Bind(1, path).BindReal(2, bpm).BindReal(3, firstBeatSeconds);
  if (!statement.Run()) {
    engine::Log::Error("Music library: cannot store the tempo of " + path + ": " + statement.Error());
    return false;
  }
  // The update succeeds even when no row has the path; the number of changed rows tells the two
  // cases apart.
  return db_.Changes() > 0;
}

void LibraryDatabase::MarkPlayed(const std::string& path) {
  // The path is the table's primary key, so a second play of the same file is ignored rather than
  // reported as an error.
  auto& statement = Cached(markPlayed_, "INSERT OR IGNORE INTO temp.played(path) VALUES (?1)");
  if (!statement.Bind(1, path).Run()) engine::Log::Error("Music library: cannot note a play: " + statement.Error());
}

bool LibraryDatabase::AddHistory(std::int64_t session, const HistoryEntry& entry) {
  // Title, artist and tempo are copied into the row instead of pointing at the track, so the
  // history stays readable after the track is changed or removed.
  auto& statement = Cached(addHistory_,
                           "INSERT INTO history(session, played_at, deck, path, title, artist, bpm) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  statement.Bind(1, session)
      .Bind(2, entry.playedAt)
      .Bind(3, entry.deck)
      .Bind(4, entry.path)
      .Bind(5, entry.title)
      .Bind(6, entry.artist)
      .BindReal(7, entry.bpm);
  if (statement.Run()) return true;
  engine::Log::Error("Music library: cannot add to the history: " + statement.Error());
  return false;
}

std::vector<HistoryEntry> LibraryDatabase::History(std::int64_t session) {
  std::vector<HistoryEntry> entries;
  // Session 0 becomes the highest session number stored. With an empty history that maximum is
  // NULL, which equals nothing, so the list comes back empty. The id gives the order in which
  // plays were added, even if the clock was set back between them.
  auto statement = db_.Prepare(
      "SELECT played_at, deck, path, title, artist, bpm FROM history "
      "WHERE session = CASE WHEN ?1 = 0 THEN (SELECT MAX(session) FROM history) ELSE ?1 END ORDER BY id");
  statement.Bind(1, session);
  // The braces fill HistoryEntry in the order of its fields, so the SELECT list must keep that
  // order.
  while (statement.Step())
    entries.push_back({statement.ColumnInt(0), statement.ColumnText(1), statement.ColumnText(2),
                       statement.ColumnText(3), statement.ColumnText(4), statement.ColumnReal(5)});
  return entries;
}

}  // namespace media
