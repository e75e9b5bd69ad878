#pragma once
// A small SQLite connection for stores of our own beyond the settings: an owner-only file in
// write-ahead-log mode, statements with bound parameters (never text pasted into SQL) and
// transactions. One connection is used by one thread at a time; callers that share it lock.
// Failures come back as false or an empty result, with the reason in LastError().
#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SqlStatement {
 public:
  SqlStatement() = default;
  ~SqlStatement();
  SqlStatement(SqlStatement&& other) noexcept;
  SqlStatement& operator=(SqlStatement&& other) noexcept;
  SqlStatement(const SqlStatement&) = delete;
  SqlStatement& operator=(const SqlStatement&) = delete;

  explicit operator bool() const { return statement_ != nullptr; }

  // Parameters count from 1.
  SqlStatement& Bind(int index, std::int64_t value);
  SqlStatement& Bind(int index, std::string_view text);
  SqlStatement& Bind(int index, double value);
  // True while a row is available; false at the end or on failure (then Failed() is true).
  bool Step();
  bool Failed() const { return failed_; }
  // SQLite's message for the connection's last failure.
  std::string Error() const;
  // Steps to the end; false on failure.
  bool Run();
  // Clears the bindings and rewinds, ready for the next use.
  void Reset();

  std::int64_t ColumnInt(int column) const;
  std::string ColumnText(int column) const;
  double ColumnDouble(int column) const;

 private:
  friend class SqlDatabase;
  explicit SqlStatement(sqlite3_stmt* statement) : statement_(statement) {}
  sqlite3_stmt* statement_ = nullptr;
  bool failed_ = false;
};

class SqlDatabase {
 public:
  SqlDatabase() = default;
  ~SqlDatabase();
  SqlDatabase(const SqlDatabase&) = delete;
  SqlDatabase& operator=(const SqlDatabase&) = delete;

  // Opens or creates the file, owner-only, in write-ahead-log mode, waiting up to busyTimeoutMs
  // for other connections' locks.
  bool Open(const std::string& path, int busyTimeoutMs = 2000);
  void Close();
  bool IsOpen() const { return db_ != nullptr; }

  // Statements without parameters (schema, pragmas, BEGIN/COMMIT).
  bool Exec(const char* sql);
  // An empty statement on failure.
  SqlStatement Prepare(const char* sql);
  std::int64_t Changes() const;

  // SQLite's message for the last failure of this connection, or why it could not open.
  std::string LastError() const;
  // The last failure said the file is not a database or is damaged (not busy, not forbidden).
  bool LastFailureWasDamage() const { return damaged_; }

 private:
  void Remember(const char* what);

  sqlite3* db_ = nullptr;
  std::string lastError_;
  bool damaged_ = false;
};

}  // namespace engine
