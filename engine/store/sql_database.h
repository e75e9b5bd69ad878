#pragma once
// The one way our stores talk to SQLite: a connection (by default an owner-only file in
// write-ahead-log mode), statements with bound parameters (never text pasted into SQL) and
// transactions (SqlTransaction). One connection is used by one thread at a time; callers that
// share it lock. Failures come back as false or an empty result, with the reason in LastError().
#include <cstdint>
#include <optional>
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
  SqlStatement& BindReal(int index, double value);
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
  double ColumnReal(int column) const;
  // SQL NULL reads as an empty text; ColumnIsNull tells them apart.
  std::string ColumnText(int column) const;
  bool ColumnIsNull(int column) const;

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

  enum class Access {
    Create,    // read and write, creating the file when it is missing
    Existing,  // read and write a file that exists; a missing one is a failure
    ReadOnly,  // read a file that exists, even one this process may not write
  };
  // Opens the file, owner-only, in write-ahead-log mode, waiting up to busyTimeoutMs for other
  // connections' locks.
  bool Open(const std::string& path, int busyTimeoutMs = 2000, Access access = Access::Create);
  enum class Mode { ReadWrite, ReadOnly, Memory };
  // Opens an existing file (or an empty in-memory database) as it is: no file preparation and no
  // pragmas. A read-only `path` may be a "file:" URI.
  bool Connect(const std::string& path, Mode mode, int busyTimeoutMs = 2000);
  void Close();
  bool IsOpen() const { return db_ != nullptr; }

  // Statements without parameters (schema, pragmas).
  bool Exec(const char* sql);
  // The first column of the first row of a statement without parameters ("" when it gives no
  // row); nothing on failure.
  std::optional<std::string> QueryText(const char* sql);
  // Replaces this database's content with a copy of `source`'s.
  bool CopyFrom(SqlDatabase& source);
  // An empty statement on failure.
  SqlStatement Prepare(const char* sql);
  std::int64_t Changes() const;

  // SQLite's message for the last failure of this connection, or why it could not open.
  std::string LastError() const;
  // SQLite's own message for the connection's latest failure (of a statement too); while closed,
  // why it could not open.
  std::string Message() const;
  // The last failure of Connect, Exec or QueryText said the file is not a healthy database.
  bool LastFailureIsDamage() const;

 private:
  bool OpenReadOnly(const std::string& path, int busyTimeoutMs);
  void Remember(const char* what, int code = 0);

  sqlite3* db_ = nullptr;
  std::string lastError_;
  int lastCode_ = 0;
};

// One write transaction, begun at once (BEGIN IMMEDIATE). It ends with Commit; a transaction that
// was not committed (an early return, an exception) is rolled back when the object goes.
class SqlTransaction {
 public:
  explicit SqlTransaction(SqlDatabase& db);
  ~SqlTransaction();
  SqlTransaction(const SqlTransaction&) = delete;
  SqlTransaction& operator=(const SqlTransaction&) = delete;

  // It began and has not ended yet.
  bool active() const { return active_; }
  // False when there was nothing to commit or the commit failed (it is then rolled back).
  bool Commit();
  void Rollback();
  // Why the commit failed.
  const std::string& failure() const { return failure_; }

 private:
  SqlDatabase& db_;
  bool active_ = false;
  std::string failure_;
};

}  // namespace engine
