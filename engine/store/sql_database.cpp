/*
 * Wraps SQLite's C interface in connections that remember why they failed, statements that
 * finalize themselves and transactions that undo themselves unless committed. Open picks a route
 * by access mode, and both routes make the connection through Connect. Prepare hands out a
 * statement that then talks to SQLite directly, so a failed step shows in Failed(), Error() and
 * Message() but not in LastError(). Errors SQLite returns to the connection's own calls pass
 * through Remember, which keeps the code that OpenReadOnly and LastFailureIsDamage inspect.
 */
#include "engine/store/sql_database.h"

#include <sqlite3.h>

#include <filesystem>
#include <utility>

#include "engine/store/owner_only_file.h"

namespace engine {

SqlStatement::~SqlStatement() { sqlite3_finalize(statement_); }

// The source is left with a null handle, so its destructor finalizes nothing.
SqlStatement::SqlStatement(SqlStatement&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)), failed_(other.failed_) {}

SqlStatement& SqlStatement::operator=(SqlStatement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(statement_);
    statement_ = std::exchange(other.statement_, nullptr);
    failed_ = other.failed_;
  }
  return *this;
}

SqlStatement& SqlStatement::Bind(int index, std::int64_t value) {
  // Without a handle the value is dropped and the chain goes on; the Step that follows reports the
  // failure. Reset a stepped statement before binding again, as SQLite refuses a bind while it is
  // running.
  if (statement_) sqlite3_bind_int64(statement_, index, value);
  return *this;
}

SqlStatement& SqlStatement::BindReal(int index, double value) {
  if (statement_) sqlite3_bind_double(statement_, index, value);
  return *this;
}

// SQLITE_TRANSIENT makes SQLite copy the text during the call, so the view may point at a
// temporary.
SqlStatement& SqlStatement::Bind(int index, std::string_view text) {
  // A null pointer would bind SQL NULL; an empty text is still a text.
  if (statement_)
    sqlite3_bind_text(statement_, index, text.data() ? text.data() : "", static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
  return *this;
}

bool SqlStatement::Step() {
  if (!statement_) {
    failed_ = true;
    return false;
  }
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return true;
  // SQLITE_DONE is the normal end; any other code here, a lock timeout included, is a failure.
  failed_ = rc != SQLITE_DONE;
  return false;
}

bool SqlStatement::Run() {
  while (Step()) {
  }
  return !failed_;
}

std::string SqlStatement::Error() const {
  return statement_ ? sqlite3_errmsg(sqlite3_db_handle(statement_)) : "statement not prepared";
}

void SqlStatement::Reset() {
  if (!statement_) return;
  sqlite3_reset(statement_);
  // sqlite3_reset keeps the old values, so they are cleared separately; a parameter not bound
  // again is then NULL.
  sqlite3_clear_bindings(statement_);
  failed_ = false;
}

std::int64_t SqlStatement::ColumnInt(int column) const { return sqlite3_column_int64(statement_, column); }

double SqlStatement::ColumnReal(int column) const { return sqlite3_column_double(statement_, column); }

bool SqlStatement::ColumnIsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

std::string SqlStatement::ColumnText(int column) const {
  // The text is fetched before its length, because fetching may convert the value and change its
  // byte count. The explicit length keeps embedded zero bytes, and the copy outlives the next
  // Step.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))) : std::string();
}

SqlDatabase::~SqlDatabase() { Close(); }

bool SqlDatabase::Open(const std::string& path, int busyTimeoutMs, Access access) {
  Close();
  std::error_code ec;
  if (access != Access::Create && !std::filesystem::exists(path, ec)) {
    lastError_ = "no such file";
    return false;
  }
  if (access == Access::ReadOnly) return OpenReadOnly(path, busyTimeoutMs);
  bool existed = false, readOnly = false;
  // Connect's ReadWrite mode does not create files, so the file has to be in place before it runs.
  if (!PrepareOwnerOnlyFile(path, existed, readOnly, lastError_)) return false;
  if (!Connect(path, Mode::ReadWrite, busyTimeoutMs) || !Exec("PRAGMA journal_mode=WAL") ||
      !Exec("PRAGMA synchronous=NORMAL")) {
    Close();
    return false;
  }
  return true;
}

bool SqlDatabase::Connect(const std::string& path, Mode mode, int busyTimeoutMs) {
  Close();
  int flags = SQLITE_OPEN_NOMUTEX;
  if (mode == Mode::ReadWrite) flags |= SQLITE_OPEN_READWRITE;
  // URI names are switched on here for OpenReadOnly's second attempt, which passes its immutable
  // option in one.
  if (mode == Mode::ReadOnly) flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
  if (mode == Mode::Memory) flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  const int rc = sqlite3_open_v2(mode == Mode::Memory ? ":memory:" : path.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    // The message is read from the handle, which SQLite normally provides even when opening fails,
    // so this comes before Close.
    Remember("open", rc);
    Close();
    return false;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, busyTimeoutMs);
  return true;
}

// Without write access to the folder SQLite cannot make the write-ahead log's index beside the
// file; the file is then read as immutable (a writer elsewhere is not seen meanwhile).
bool SqlDatabase::OpenReadOnly(const std::string& path, int busyTimeoutMs) {
  // The plain path goes first, since an immutable open ignores locks and the write-ahead log.
  // Connect closes the previous attempt's connection.
  for (const std::string& name : {path, "file:" + path + "?immutable=1"}) {
    if (!Connect(name, Mode::ReadOnly, busyTimeoutMs)) continue;
    // The first read shows whether the file can be used at all.
    if (Exec("SELECT COUNT(*) FROM sqlite_schema")) return true;
    // The low byte is the primary code: 1288 (SQLITE_READONLY_CANTINIT) & 0xff gives 8,
    // SQLITE_READONLY. Other failures, such as a damaged file, would not go away with the
    // immutable name, so the loop stops.
    const int code = lastCode_ & 0xff;
    if (code != SQLITE_CANTOPEN && code != SQLITE_READONLY) break;
  }
  Close();
  return false;
}

void SqlDatabase::Close() {
  // The _v2 close accepts statements that are still alive: SQLite frees the connection once the
  // last of them is finalized.
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool SqlDatabase::Exec(const char* sql) {
  if (!db_) {
    lastError_ = "database not open";
    return false;
  }
  if (const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); rc != SQLITE_OK) {
    Remember(sql, rc);
    return false;
  }
  return true;
}

std::optional<std::string> SqlDatabase::QueryText(const char* sql) {
  if (!db_) {
    lastError_ = "database not open";
    return std::nullopt;
  }
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
  std::string first;
  bool gotRow = false;
  // Runs through all rows although only the first is kept, so an error in a later row still makes
  // the query fail.
  while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
    if (!gotRow) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      if (text) first.assign(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
    }
    gotRow = true;
    rc = SQLITE_OK;
  }
  sqlite3_finalize(statement);
  if (rc != SQLITE_DONE && rc != SQLITE_OK) {
    Remember(sql, rc);
    return std::nullopt;
  }
  return first;
}

bool SqlDatabase::CopyFrom(SqlDatabase& source) {
  if (!db_ || !source.db_) {
    lastError_ = "database not open";
    return false;
  }
  sqlite3_backup* backup = sqlite3_backup_init(db_, "main", source.db_, "main");
  bool copied = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
  // Finishing releases the backup handle, so it also runs after a failed step. A null handle from
  // a failed init gives SQLITE_OK here, and `copied` is already false.
  if (sqlite3_backup_finish(backup) != SQLITE_OK) copied = false;
  if (!copied) Remember("copy", sqlite3_extended_errcode(db_));
  return copied;
}

SqlStatement SqlDatabase::Prepare(const char* sql) {
  if (!db_) {
    lastError_ = "database not open";
    return {};
  }
  sqlite3_stmt* statement = nullptr;
  // The persistent flag tells SQLite that the statement will be kept and reused.
  if (const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
      rc != SQLITE_OK) {
    Remember(sql, rc);
    return {};
  }
  return SqlStatement(statement);
}

std::string SqlDatabase::LastError() const { return lastError_; }

std::int64_t SqlDatabase::Changes() const { return db_ ? sqlite3_changes64(db_) : 0; }

std::string SqlDatabase::Message() const {
  if (db_) return sqlite3_errmsg(db_);
  return lastError_.empty() ? "database not open" : lastError_;
}

bool SqlDatabase::LastFailureIsDamage() const {
  const int primary = lastCode_ & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

// Call it while the failed connection is still open. A null handle here means that SQLite could
// not even allocate one.
void SqlDatabase::Remember(const char* what, int code) {
  lastCode_ = code;
  lastError_ = std::string(what) + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
}

// Taking the write lock at once puts the wait for other writers here, not in the middle of the
// work. If BEGIN fails, for example inside another transaction, active_ stays false and the outer
// transaction is not touched.
SqlTransaction::SqlTransaction(SqlDatabase& db) : db_(db), active_(db.Exec("BEGIN IMMEDIATE")) {}

SqlTransaction::~SqlTransaction() { Rollback(); }

bool SqlTransaction::Commit() {
  if (!active_) return false;
  if (db_.Exec("COMMIT")) {
    active_ = false;
    return true;
  }
  // Copied before Rollback, whose own statement replaces the connection's message.
  failure_ = db_.Message();
  Rollback();
  return false;
}

void SqlTransaction::Rollback() {
  if (active_) db_.Exec("ROLLBACK");
  // Cleared even if ROLLBACK fails, as SQLite may already have ended the transaction itself; a
  // second call or the destructor then does nothing.
  active_ = false;
}

}  // namespace engine
