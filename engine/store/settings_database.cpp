#include "engine/store/settings_database.h"

#include <sqlite3.h>

#include <charconv>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "engine/core/log.h"
#include "engine/store/owner_only_file.h"

namespace engine {

struct SettingsDatabase::Statements {
  sqlite3_stmt* select = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* resetInt = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* removeAll = nullptr;
  sqlite3_stmt* list = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;

  ~Statements() {
    for (sqlite3_stmt* s : {select, upsert, resetInt, remove, removeAll, list, begin, commit, rollback}) {
      sqlite3_finalize(s);
    }
  }
};

namespace {

namespace fs = std::filesystem;

constexpr int kBusyTimeoutMs = 2000;
constexpr auto kRepeatQuiet = std::chrono::seconds(5);

const char* const kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)";

// Statements are shared; whoever steps one resets it on the way out.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
  ~StatementUse() { sqlite3_reset(statement_); }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  sqlite3_stmt* statement_;
};

void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
  // A null pointer would bind SQL NULL; an empty key or text is still a text.
  sqlite3_bind_text(statement, index, text.data() ? text.data() : "", static_cast<int>(text.size()), SQLITE_STATIC);
}

std::optional<SettingType> ColumnType(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text ? SettingsDatabase::TypeFromName(text) : std::nullopt;
}

std::string ColumnString(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))) : std::string();
}

std::string FloatText(float value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// The double nearest to the float's shortest decimal form, so that other programs reading the
// file see 0.95 rather than 0.949999988079071; it converts back to the same float.
double FloatAsDouble(float value) {
  const std::string text = FloatText(value);
  double result = value;
  std::from_chars(text.data(), text.data() + text.size(), result);
  return result;
}

bool IsDamage(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

// Runs one statement to the end; `firstValue` gets the first column of the first row.
int RunAll(sqlite3* db, const char* sql, std::string* firstValue = nullptr) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  if (rc != SQLITE_OK) return rc;
  bool first = true;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    if (first && firstValue) *firstValue = ColumnString(statement, 0);
    first = false;
  }
  sqlite3_finalize(statement);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string TimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &local);
  return buffer;
}

// Renames the file (and its write-ahead log, which must never be replayed into a fresh store) to
// "<path>.corrupt-<timestamp>". Empty on failure, with the reason in `problem`.
std::string MoveAside(const std::string& path, std::string& problem) {
  const std::string base = path + ".corrupt-" + TimeStamp();
  std::string aside = base;
  std::error_code ec;
  for (int n = 2; fs::exists(fs::symlink_status(aside, ec)); ++n) aside = base + "-" + std::to_string(n);
  fs::rename(path, aside, ec);
  if (ec) {
    problem = ec.message();
    return {};
  }
  if (fs::exists(fs::symlink_status(path + "-wal", ec))) fs::rename(path + "-wal", aside + "-wal", ec);
  fs::remove(path + "-shm", ec);
  return aside;
}

}  // namespace

// Holds the mutex for one public call and writes the lines it queued once the mutex is free, so a
// log subscriber may use the store again.
class SettingsDatabase::Lock {
 public:
  explicit Lock(SettingsDatabase& owner) : owner_(owner), lock_(owner.mutex_) {}
  ~Lock() {
    std::vector<std::string> lines, warnings;
    lines.swap(owner_.pending_);
    warnings.swap(owner_.pendingWarnings_);
    lock_.unlock();
    for (const auto& line : warnings) Log::Warning(line);
    for (const auto& line : lines) Log::Error(line);
  }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  SettingsDatabase& owner_;
  std::unique_lock<std::mutex> lock_;
};

SettingsDatabase::~SettingsDatabase() {
  Lock lock(*this);
  CloseLocked();
}

const char* SettingsDatabase::TypeName(SettingType type) {
  switch (type) {
    case SettingType::Int:
      return "int";
    case SettingType::Float:
      return "float";
    case SettingType::String:
      return "string";
  }
  return "int";
}

std::optional<SettingType> SettingsDatabase::TypeFromName(std::string_view name) {
  if (name == "int") return SettingType::Int;
  if (name == "float") return SettingType::Float;
  if (name == "string") return SettingType::String;
  return std::nullopt;
}

bool SettingsDatabase::Open(const std::string& path, OnDamage onDamage) {
  Lock lock(*this);
  CloseLocked();
  std::string problem;
  OpenResult result = TryOpen(path, problem);
  if (result == OpenResult::ReadOnly) {
    CloseLocked();
    result = TryOpenReadOnly(path, problem);
  }
  if (result == OpenResult::Ok) return true;
  CloseLocked();
  if (result == OpenResult::Damaged && onDamage == OnDamage::Refuse) {
    pending_.push_back("SettingsStore: " + path + " is damaged or unreadable (" + problem + "); left as it is");
    return false;
  }
  if (onDamage == OnDamage::Refuse) {
    pending_.push_back("SettingsStore: cannot open " + path + " (" + problem + ")");
    return false;
  }
  if (result == OpenResult::Damaged) {
    std::string moveProblem;
    const std::string aside = MoveAside(path, moveProblem);
    if (aside.empty()) {
      pending_.push_back("SettingsStore: " + path + " is damaged or unreadable (" + problem +
                         ") and could not be moved aside: " + moveProblem);
    } else {
      pending_.push_back("SettingsStore: " + path + " is damaged or unreadable (" + problem + "); moved it to " +
                         aside + " and started an empty store");
      if (TryOpen(path, problem) == OpenResult::Ok) return true;
      CloseLocked();
    }
  }
  pending_.push_back("SettingsStore: cannot open " + path + " (" + problem +
                     "); settings are kept in memory for this run");
  OpenInMemoryLocked();
  return false;
}

void SettingsDatabase::OpenInMemory() {
  Lock lock(*this);
  CloseLocked();
  OpenInMemoryLocked();
}

void SettingsDatabase::OpenInMemoryLocked() {
  std::string problem;
  if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
          SQLITE_OK ||
      RunAll(db_, kCreateTable) != SQLITE_OK || !Prepare(problem)) {
    pending_.push_back("SettingsStore: cannot create an in-memory store: " +
                       std::string(db_ ? sqlite3_errmsg(db_) : "out of memory"));
    CloseLocked();
  }
}

SettingsDatabase::OpenResult SettingsDatabase::TryOpen(const std::string& path, std::string& problem) {
  bool existed = false, readOnly = false;
  if (!PrepareOwnerOnlyFile(path, existed, readOnly, problem)) {
    if (readOnly) return OpenResult::ReadOnly;
    return existed ? OpenResult::Damaged : OpenResult::Failed;
  }

  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    problem = db_ ? sqlite3_errmsg(db_) : "out of memory";
    return OpenResult::Failed;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);

  // The first statements read the file: a damaged one fails here.
  std::string mode;
  int rc = RunAll(db_, "PRAGMA journal_mode=WAL", &mode);
  if (rc == SQLITE_OK) rc = RunAll(db_, "PRAGMA synchronous=FULL");
  std::string check;
  if (rc == SQLITE_OK) rc = RunAll(db_, "PRAGMA quick_check", &check);
  if (rc != SQLITE_OK) {
    problem = sqlite3_errmsg(db_);
    return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;
  }
  if (check != "ok") {
    problem = "integrity check: " + check;
    return OpenResult::Damaged;
  }
  if (mode != "wal") {
    pending_.push_back("SettingsStore: " + path + " stays in journal mode " + mode +
                       " (no write-ahead log on this file system)");
  }
  rc = RunAll(db_, kCreateTable);
  if (rc != SQLITE_OK) {
    problem = sqlite3_errmsg(db_);
    return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;
  }
  // A settings table of another layout fails to prepare: the file is not one of ours.
  if (!Prepare(problem)) return OpenResult::Damaged;
  path_ = path;
  return OpenResult::Ok;
}

// A store this process may only read: its settings are copied into memory, where this run's
// changes stay. Without write access SQLite may not be able to create the write-ahead log's
// index beside the file; the file is then read as immutable.
SettingsDatabase::OpenResult SettingsDatabase::TryOpenReadOnly(const std::string& path, std::string& problem) {
  sqlite3* file = nullptr;
  auto readable = [&](const std::string& name, int flags) {
    if (file) sqlite3_close_v2(file);
    file = nullptr;
    if (sqlite3_open_v2(name.c_str(), &file, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | flags, nullptr) != SQLITE_OK)
      return SQLITE_CANTOPEN;
    sqlite3_extended_result_codes(file, 1);
    sqlite3_busy_timeout(file, kBusyTimeoutMs);
    std::string check;
    const int rc = RunAll(file, "PRAGMA quick_check", &check);
    if (rc == SQLITE_OK && check != "ok") return SQLITE_CORRUPT;
    return rc;
  };
  int rc = readable(path, 0);
  if (rc != SQLITE_OK && !IsDamage(rc)) rc = readable("file:" + path + "?immutable=1", SQLITE_OPEN_URI);
  if (rc != SQLITE_OK) {
    problem = file ? sqlite3_errmsg(file) : "cannot open";
    if (file) sqlite3_close_v2(file);
    return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;
  }
  OpenInMemoryLocked();
  bool copied = db_ != nullptr;
  if (copied) {
    sqlite3_backup* backup = sqlite3_backup_init(db_, "main", file, "main");
    copied = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
    if (sqlite3_backup_finish(backup) != SQLITE_OK) copied = false;
  }
  if (!copied) problem = db_ ? sqlite3_errmsg(db_) : "cannot create an in-memory store";
  sqlite3_close_v2(file);
  // The copy replaced the in-memory schema: the statements are prepared again on it.
  delete statements_;
  statements_ = nullptr;
  if (!copied || RunAll(db_, kCreateTable) != SQLITE_OK) return OpenResult::Failed;
  if (!Prepare(problem)) return OpenResult::Damaged;
  path_ = path;
  readOnly_ = true;
  pendingWarnings_.push_back("SettingsStore: " + path +
                             " is read-only; its settings are used and changes are kept in memory for this run");
  return OpenResult::Ok;
}

bool SettingsDatabase::Prepare(std::string& problem) {
  auto* statements = new Statements;
  struct Item {
    sqlite3_stmt** slot;
    const char* sql;
  };
  const Item items[] = {
      {&statements->select, "SELECT type, value FROM settings WHERE key = ?1"},
      {&statements->upsert,
       "INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3) "
       "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value"},
      {&statements->resetInt, "UPDATE settings SET value = 0 WHERE key = ?1"},
      {&statements->remove, "DELETE FROM settings WHERE key = ?1"},
      {&statements->removeAll, "DELETE FROM settings"},
      {&statements->list, "SELECT key, type, value FROM settings ORDER BY key"},
      {&statements->begin, "BEGIN IMMEDIATE"},
      {&statements->commit, "COMMIT"},
      {&statements->rollback, "ROLLBACK"},
  };
  for (const auto& item : items) {
    if (sqlite3_prepare_v3(db_, item.sql, -1, SQLITE_PREPARE_PERSISTENT, item.slot, nullptr) != SQLITE_OK) {
      problem = sqlite3_errmsg(db_);
      delete statements;
      return false;
    }
  }
  statements_ = statements;
  return true;
}

void SettingsDatabase::Close() {
  Lock lock(*this);
  CloseLocked();
}

void SettingsDatabase::CloseLocked() {
  delete statements_;
  statements_ = nullptr;
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  path_.clear();
  readOnly_ = false;
}

bool SettingsDatabase::IsOpen() const {
  std::lock_guard lock(mutex_);
  return statements_ != nullptr;
}

bool SettingsDatabase::ReadOnly() const {
  std::lock_guard lock(mutex_);
  return readOnly_;
}

std::string SettingsDatabase::Path() const {
  std::lock_guard lock(mutex_);
  return path_;
}

void SettingsDatabase::Report(const char* what) {
  std::string text = std::string("SettingsStore: ") + what + " failed on " +
                     (path_.empty() ? std::string("the in-memory store") : path_) + ": " + sqlite3_errmsg(db_);
  // The same failure every frame (a full disk, a locked file) is written once every few seconds.
  const auto now = std::chrono::steady_clock::now();
  if (text == lastError_ && now - lastErrorTime_ < kRepeatQuiet) return;
  lastError_ = text;
  lastErrorTime_ = now;
  pending_.push_back(std::move(text));
}

bool SettingsDatabase::Exec(sqlite3_stmt* statement, const char* what) {
  StatementUse use(statement);
  const int rc = sqlite3_step(statement);
  if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
  Report(what);
  return false;
}

std::optional<SettingsDatabase::Stored> SettingsDatabase::Lookup(std::string_view key) {
  if (!statements_) return std::nullopt;
  sqlite3_stmt* s = statements_->select;
  StatementUse use(s);
  BindText(s, 1, key);
  const int rc = sqlite3_step(s);
  if (rc != SQLITE_ROW) {
    if (rc != SQLITE_DONE) Report("reading");
    return std::nullopt;
  }
  const auto type = ColumnType(s, 0);
  if (!type) return std::nullopt;
  Stored stored;
  stored.type = *type;
  switch (*type) {
    case SettingType::Int:
      stored.intValue = sqlite3_column_int(s, 1);
      break;
    case SettingType::Float:
      stored.floatValue = static_cast<float>(sqlite3_column_double(s, 1));
      break;
    case SettingType::String:
      stored.text = ColumnString(s, 1);
      break;
  }
  return stored;
}

bool SettingsDatabase::Write(std::string_view key, const Stored& value) {
  if (!statements_) return false;
  // An unchanged value costs a read rather than a synced commit (sliders write every frame).
  if (const auto current = Lookup(key); current && current->type == value.type) {
    if ((value.type == SettingType::Int && current->intValue == value.intValue) ||
        (value.type == SettingType::Float && current->floatValue == value.floatValue) ||
        (value.type == SettingType::String && current->text == value.text)) {
      return true;
    }
  }
  sqlite3_stmt* s = statements_->upsert;
  BindText(s, 1, key);
  BindText(s, 2, TypeName(value.type));
  switch (value.type) {
    case SettingType::Int:
      sqlite3_bind_int(s, 3, value.intValue);
      break;
    case SettingType::Float:
      sqlite3_bind_double(s, 3, FloatAsDouble(value.floatValue));
      break;
    case SettingType::String:
      BindText(s, 3, value.text);
      break;
  }
  return Exec(s, "writing");
}

void SettingsDatabase::SetInt(std::string_view key, int value) {
  Lock lock(*this);
  Stored stored;
  stored.type = SettingType::Int;
  stored.intValue = value;
  Write(key, stored);
}

int SettingsDatabase::GetInt(std::string_view key, int defaultValue) {
  Lock lock(*this);
  const auto stored = Lookup(key);
  return stored && stored->type == SettingType::Int ? stored->intValue : defaultValue;
}

void SettingsDatabase::SetFloat(std::string_view key, float value) {
  Lock lock(*this);
  Stored stored;
  stored.type = SettingType::Float;
  stored.floatValue = value;
  Write(key, stored);
}

float SettingsDatabase::GetFloat(std::string_view key, float defaultValue) {
  Lock lock(*this);
  const auto stored = Lookup(key);
  return stored && stored->type == SettingType::Float ? stored->floatValue : defaultValue;
}

void SettingsDatabase::SetString(std::string_view key, std::string_view value) {
  Lock lock(*this);
  Stored stored;
  stored.type = SettingType::String;
  stored.text = std::string(value);
  Write(key, stored);
}

std::string SettingsDatabase::GetString(std::string_view key, std::string_view defaultValue) {
  Lock lock(*this);
  auto stored = Lookup(key);
  return stored && stored->type == SettingType::String ? std::move(stored->text) : std::string(defaultValue);
}

int SettingsDatabase::TakeInt(std::string_view key) { return TakeInt(key, {}); }

int SettingsDatabase::TakeInt(std::string_view key, std::string_view tally) {
  Lock lock(*this);
  // Most frames find nothing pressed: a plain read, no write lock.
  const auto seen = Lookup(key);
  if (!seen || seen->type != SettingType::Int || seen->intValue == 0) return 0;

  if (!Exec(statements_->begin, "starting a transaction")) return 0;
  const auto stored = Lookup(key);
  const int value = stored && stored->type == SettingType::Int ? stored->intValue : 0;
  if (value != 0) {
    sqlite3_stmt* s = statements_->resetInt;
    BindText(s, 1, key);
    if (!Exec(s, "resetting")) {
      Exec(statements_->rollback, "rolling back");
      return 0;
    }
    if (!tally.empty()) {
      const auto count = Lookup(tally);
      Stored next;
      next.intValue = (count && count->type == SettingType::Int ? count->intValue : 0) + 1;
      if (!Write(tally, next)) {
        Exec(statements_->rollback, "rolling back");
        return 0;
      }
    }
  }
  if (!Exec(statements_->commit, "committing")) {
    // Nothing was reset, so the press stays for the next call.
    Exec(statements_->rollback, "rolling back");
    return 0;
  }
  return value;
}

SettingsDatabase::Offer SettingsDatabase::OfferInt(std::string_view key, int value, std::string_view tally,
                                                   int* tallyValue) {
  Lock lock(*this);
  if (!statements_ || !Exec(statements_->begin, "starting a transaction")) return Offer::Failed;
  const auto held = Lookup(key);
  if (held && !(held->type == SettingType::Int && held->intValue == 0)) {
    Exec(statements_->rollback, "rolling back");
    return Offer::Occupied;
  }
  if (!tally.empty() && tallyValue) {
    const auto count = Lookup(tally);
    *tallyValue = count && count->type == SettingType::Int ? count->intValue : 0;
  }
  Stored stored;
  stored.intValue = value;
  if (!Write(key, stored) || !Exec(statements_->commit, "committing")) {
    Exec(statements_->rollback, "rolling back");
    return Offer::Failed;
  }
  return Offer::Written;
}

SettingsDatabase::Withdrawal SettingsDatabase::WithdrawInt(std::string_view key, std::string_view tally,
                                                           int tallyValue) {
  Lock lock(*this);
  if (!statements_ || !Exec(statements_->begin, "starting a transaction")) return Withdrawal::Failed;
  const auto count = Lookup(tally);
  if ((count && count->type == SettingType::Int ? count->intValue : 0) != tallyValue) {
    Exec(statements_->rollback, "rolling back");
    return Withdrawal::Taken;
  }
  if (!Write(key, Stored{}) || !Exec(statements_->commit, "committing")) {
    Exec(statements_->rollback, "rolling back");
    return Withdrawal::Failed;
  }
  return Withdrawal::Withdrawn;
}

bool SettingsDatabase::HasKey(std::string_view key) {
  Lock lock(*this);
  return Lookup(key).has_value();
}

bool SettingsDatabase::DeleteKey(std::string_view key) {
  Lock lock(*this);
  if (!statements_) return false;
  sqlite3_stmt* s = statements_->remove;
  BindText(s, 1, key);
  return Exec(s, "deleting") && sqlite3_changes(db_) > 0;
}

void SettingsDatabase::DeleteAll() {
  Lock lock(*this);
  if (statements_) Exec(statements_->removeAll, "deleting all");
}

std::optional<SettingEntry> SettingsDatabase::Find(std::string_view key) {
  Lock lock(*this);
  const auto stored = Lookup(key);
  if (!stored) return std::nullopt;
  return ToEntry(std::string(key), *stored);
}

std::vector<SettingEntry> SettingsDatabase::Entries() {
  Lock lock(*this);
  std::vector<SettingEntry> entries;
  if (!statements_) return entries;
  sqlite3_stmt* s = statements_->list;
  StatementUse use(s);
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    const auto type = ColumnType(s, 1);
    if (!type) continue;
    Stored stored;
    stored.type = *type;
    if (*type == SettingType::Int) stored.intValue = sqlite3_column_int(s, 2);
    if (*type == SettingType::Float) stored.floatValue = static_cast<float>(sqlite3_column_double(s, 2));
    if (*type == SettingType::String) stored.text = ColumnString(s, 2);
    entries.push_back(ToEntry(ColumnString(s, 0), stored));
  }
  if (rc != SQLITE_DONE) Report("listing");
  return entries;
}

SettingEntry SettingsDatabase::ToEntry(std::string key, const Stored& stored) {
  SettingEntry entry;
  entry.key = std::move(key);
  entry.type = stored.type;
  switch (stored.type) {
    case SettingType::Int:
      entry.value = std::to_string(stored.intValue);
      break;
    case SettingType::Float:
      entry.value = FloatText(stored.floatValue);
      break;
    case SettingType::String:
      entry.value = stored.text;
      break;
  }
  return entry;
}

}  // namespace engine
