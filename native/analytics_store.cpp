/*
 * Keeps analytics events in one SQLite table, bounded to the newest kMaxRows. Open prepares the
 * statements that the row operations reuse, so each use resets its statement first. Public
 * operations on the database hold the mutex throughout, while Prepare, FinalizeStatements and
 * Report rely on the caller holding it. Append and Delete work in transactions and report success
 * only after the commit.
 */
#include "native/analytics_store.h"

#include "engine/core/log.h"
#include "engine/core/paths.h"

namespace native {
namespace {

// AUTOINCREMENT never hands out an id twice, even after rows are deleted, so an id read earlier
// cannot come to name a newer event.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS events (id INTEGER PRIMARY KEY AUTOINCREMENT, time INTEGER NOT NULL, "
    "session TEXT NOT NULL, method TEXT NOT NULL, arguments TEXT NOT NULL)";

// Keeps the newest kMaxRows: everything older than the kMaxRows-th newest row goes.
const char* const kTrim =
    "DELETE FROM events WHERE id < (SELECT id FROM events ORDER BY id DESC LIMIT 1 OFFSET ?1 - 1)";

}  // namespace

std::string AnalyticsStore::DefaultPath() { return engine::Paths::PersistentDataPath() + "/analytics.db"; }

bool AnalyticsStore::Open(const std::string& path, engine::SqlDatabase::Access access) {
  std::lock_guard lock(mutex_);
  // Statements belong to the connection that prepared them, so those of an earlier Open must go
  // before the database is opened again.
  FinalizeStatements();
  path_ = path;
  const bool readOnly = access == engine::SqlDatabase::Access::ReadOnly;
  // The order matters: the statements name the events table, which must exist before they can be
  // prepared. Read-only access skips creating it, so there a file without the table fails in
  // Prepare.
  if (!db_.Open(path, 2000, access) || (!readOnly && !db_.Exec(kSchema)) || !Prepare()) {
    Report("opening", db_.LastError());
    db_.Close();
    return false;
  }
  return true;
}

void AnalyticsStore::FinalizeStatements() {
  for (auto* statement : {&insert_, &trim_, &oldest_, &remove_, &count_}) *statement = engine::SqlStatement();
}

bool AnalyticsStore::Prepare() {
  insert_ = db_.Prepare("INSERT INTO events (time, session, method, arguments) VALUES (?1, ?2, ?3, ?4)");
  trim_ = db_.Prepare(kTrim);
  oldest_ = db_.Prepare("SELECT id, time, session, method, arguments FROM events ORDER BY id LIMIT ?1");
  remove_ = db_.Prepare("DELETE FROM events WHERE id = ?1");
  count_ = db_.Prepare("SELECT COUNT(*) FROM events");
  return insert_ && trim_ && oldest_ && remove_ && count_;
}

void AnalyticsStore::Close() {
  std::lock_guard lock(mutex_);
  FinalizeStatements();
  db_.Close();
}

bool AnalyticsStore::IsOpen() const {
  std::lock_guard lock(mutex_);
  return db_.IsOpen();
}

void AnalyticsStore::Report(const std::string& what, const std::string& error) {
  lastError_ = what + " " + path_ + " failed: " + error;
  engine::Log::Error("AnalyticsStore: " + lastError_);
}

std::string AnalyticsStore::LastError() const {
  std::lock_guard lock(mutex_);
  return lastError_;
}

// Only tells something after a failed Open, since an open database always answers false; Damage
// covers that case.
bool AnalyticsStore::OpenFoundDamage() const {
  std::lock_guard lock(mutex_);
  return !db_.IsOpen() && db_.LastFailureIsDamage();
}

std::string AnalyticsStore::Damage() {
  std::lock_guard lock(mutex_);
  if (!db_.IsOpen()) return "not open";
  auto check = db_.Prepare("PRAGMA quick_check");
  if (!check) return db_.LastError();
  std::string found;
  // SQLite answers with the single row "ok" for a sound file and otherwise with one row per
  // problem; these are joined with "; ". An empty result therefore means no damage was found.
  while (check.Step()) {
    const std::string line = check.ColumnText(0);
    if (line == "ok") continue;
    found += (found.empty() ? "" : "; ") + line;
  }
  if (check.Failed()) return check.Error();
  return found;
}

bool AnalyticsStore::Append(const std::vector<AnalyticsRow>& rows) {
  std::lock_guard lock(mutex_);
  // An empty batch writes nothing and only tells whether the store is open.
  if (!db_.IsOpen() || rows.empty()) return db_.IsOpen();
  engine::SqlTransaction transaction(db_);
  if (!transaction.active()) {
    Report("writing", db_.LastError());
    return false;
  }
  bool ok = true;
  for (const auto& row : rows) {
    // The row's own id is not bound; the database assigns one on insert.
    insert_.Reset();
    ok = insert_.Bind(1, row.timeMs).Bind(2, row.session).Bind(3, row.method).Bind(4, row.arguments).Run();
    if (!ok) break;
  }
  // Trimming runs once per batch, in the same transaction as the inserts. With a limit of 3 and
  // ids 1 to 5, the subquery skips two rows from the newest, yields 3, and ids 1 and 2 go. With
  // fewer rows than the limit it yields NULL, the comparison is never true and nothing is deleted.
  trim_.Reset();
  ok = ok && trim_.Bind(1, kMaxRows).Run();
  const bool trimmed = ok && db_.Changes() > 0;
  if (!ok) {
    Report("writing", insert_.Failed() ? insert_.Error() : trim_.Error());
    return false;
  }
  if (!transaction.Commit()) {
    Report("writing", transaction.failure());
    return false;
  }
  // Once full, the store may trim on every batch, so the warning is given once per store object;
  // reopening does not rearm it.
  if (trimmed && !warnedFull_) {
    warnedFull_ = true;
    engine::Log::Warning("AnalyticsStore: " + path_ + " holds " + std::to_string(kMaxRows) +
                         " events; the oldest are dropped");
  }
  return true;
}

std::vector<AnalyticsRow> AnalyticsStore::Oldest(std::size_t limit, bool* ok) {
  std::lock_guard lock(mutex_);
  std::vector<AnalyticsRow> rows;
  // The flag separates an empty table from a failed read, which both may return no rows. After a
  // failure partway, the rows read so far are still returned.
  if (ok) *ok = db_.IsOpen();
  if (!db_.IsOpen()) return rows;
  oldest_.Reset();
  // In SQLite a negative LIMIT means no limit, so a limit of 0 asks for all rows.
  oldest_.Bind(1, limit == 0 ? std::int64_t{-1} : static_cast<std::int64_t>(limit));
  while (oldest_.Step()) {
    rows.push_back({oldest_.ColumnInt(0), oldest_.ColumnInt(1), oldest_.ColumnText(2), oldest_.ColumnText(3),
                    oldest_.ColumnText(4)});
  }
  if (oldest_.Failed()) {
    Report("reading", oldest_.Error());
    if (ok) *ok = false;
  }
  return rows;
}

bool AnalyticsStore::Delete(const std::vector<std::int64_t>& ids) {
  std::lock_guard lock(mutex_);
  if (!db_.IsOpen()) return false;
  engine::SqlTransaction transaction(db_);
  if (!transaction.active()) {
    Report("deleting from", db_.LastError());
    return false;
  }
  // An id that is no longer stored deletes nothing and is not an error. The first failing delete
  // returns before the commit.
  for (const auto id : ids) {
    remove_.Reset();
    if (!remove_.Bind(1, id).Run()) {
      Report("deleting from", remove_.Error());
      return false;
    }
  }
  if (!transaction.Commit()) {
    Report("deleting from", transaction.failure());
    return false;
  }
  return true;
}

bool AnalyticsStore::Clear() {
  std::lock_guard lock(mutex_);
  // The table and its id counter stay, so later events continue with higher ids.
  if (!db_.Exec("DELETE FROM events")) {
    Report("clearing", db_.LastError());
    return false;
  }
  return true;
}

std::int64_t AnalyticsStore::Count() {
  std::lock_guard lock(mutex_);
  if (!db_.IsOpen()) return 0;
  count_.Reset();
  const std::int64_t rows = count_.Step() ? count_.ColumnInt(0) : 0;
  // A statement left standing on its row would keep its read transaction open, so it is reset
  // straight after the value is taken.
  count_.Reset();
  return rows;
}

AnalyticsStats AnalyticsStore::Stats() {
  std::lock_guard lock(mutex_);
  AnalyticsStats stats;
  stats.ok = db_.IsOpen();
  if (!stats.ok) return stats;
  auto totals = db_.Prepare("SELECT COUNT(*), COUNT(DISTINCT session), MIN(time), MAX(time) FROM events");
  if (totals.Step()) {
    stats.rows = totals.ColumnInt(0);
    stats.sessions = totals.ColumnInt(1);
    stats.firstTimeMs = totals.ColumnInt(2);
    stats.lastTimeMs = totals.ColumnInt(3);
  }
  auto methods = db_.Prepare("SELECT method, COUNT(*) FROM events GROUP BY method ORDER BY method");
  while (methods.Step()) stats.perMethod[methods.ColumnText(0)] = methods.ColumnInt(1);
  // Both queries are checked after reading: an empty statement failed to prepare, and a failed one
  // broke off while stepping. The first problem is reported, and figures gathered until then stay
  // in the result with ok false.
  for (const auto* statement : {&totals, &methods}) {
    if (*statement && !statement->Failed()) continue;
    Report("reading", *statement ? statement->Error() : db_.LastError());
    stats.ok = false;
    break;
  }
  return stats;
}

}  // namespace native
