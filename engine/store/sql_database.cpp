#include "engine/store/sql_database.h"

#include <sqlite3.h>

#include <utility>

#include "engine/store/owner_only_file.h"

namespace engine {

SqlStatement::~SqlStatement() { sqlite3_finalize(statement_); }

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
  if (statement_) sqlite3_bind_int64(statement_, index, value);
  return *this;
}

SqlStatement& SqlStatement::Bind(int index, std::string_view text) {
  // A null pointer would bind SQL NULL; an empty text is still a text.
  if (statement_)
    sqlite3_bind_text(statement_, index, text.data() ? text.data() : "", static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
  return *this;
}

SqlStatement& SqlStatement::Bind(int index, double value) {
  if (statement_) sqlite3_bind_double(statement_, index, value);
  return *this;
}

bool SqlStatement::Step() {
  if (!statement_) {
    failed_ = true;
    return false;
  }
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return true;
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
  sqlite3_clear_bindings(statement_);
  failed_ = false;
}

std::int64_t SqlStatement::ColumnInt(int column) const { return sqlite3_column_int64(statement_, column); }

std::string SqlStatement::ColumnText(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))) : std::string();
}

double SqlStatement::ColumnDouble(int column) const { return sqlite3_column_double(statement_, column); }

SqlDatabase::~SqlDatabase() { Close(); }

bool SqlDatabase::Open(const std::string& path, int busyTimeoutMs) {
  Close();
  damaged_ = false;
  bool existed = false, readOnly = false;
  if (!PrepareOwnerOnlyFile(path, existed, readOnly, lastError_)) return false;
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    Remember("open");
    Close();
    return false;
  }
  sqlite3_busy_timeout(db_, busyTimeoutMs);
  if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=NORMAL")) {
    Close();
    return false;
  }
  return true;
}

void SqlDatabase::Close() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool SqlDatabase::Exec(const char* sql) {
  if (!db_) {
    lastError_ = "database not open";
    return false;
  }
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    Remember(sql);
    return false;
  }
  return true;
}

SqlStatement SqlDatabase::Prepare(const char* sql) {
  if (!db_) {
    lastError_ = "database not open";
    return {};
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
    Remember(sql);
    return {};
  }
  return SqlStatement(statement);
}

std::string SqlDatabase::LastError() const { return lastError_; }

std::int64_t SqlDatabase::Changes() const { return db_ ? sqlite3_changes64(db_) : 0; }

void SqlDatabase::Remember(const char* what) {
  const int primary = db_ ? (sqlite3_extended_errcode(db_) & 0xff) : SQLITE_NOMEM;
  damaged_ = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
  lastError_ = std::string(what) + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
}

}  // namespace engine
