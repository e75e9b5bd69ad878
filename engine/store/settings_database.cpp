/*
 * Keeps typed settings in one SQLite table through a single connection guarded by a mutex. Open
 * tries the file for writing, then for reading, and may end with a store in memory; whichever path
 * succeeds leaves a set of prepared statements behind, and their presence marks the store as open.
 * Reads go through Lookup and single-value writes through Write, which both expect the mutex to be
 * held already. Failures are queued while the mutex is held and logged once it is released. Calls
 * that must be atomic against other processes wrap several of these steps in a transaction.
 */
#include "engine/store/settings_database.h"

#include <charconv>

#include "engine/core/log.h"
#include "engine/store/move_aside.h"
#include "engine/store/owner_only_file.h"

namespace engine {

// The prepared SQL of one connection. Prepare fills the whole set, and the set must go before the
// connection closes.
struct SettingsDatabase::Statements {
  SqlStatement select, upsert, resetInt, remove, removeAll, list;
};

namespace {

constexpr int kBusyTimeoutMs = 2000;
constexpr auto kRepeatQuiet = std::chrono::seconds(5);

const char* const kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)";

// Statements are shared; whoever steps one rewinds it on the way out.
class StatementUse {
 public:
  explicit StatementUse(SqlStatement& statement) : statement_(statement) {}
  // A SELECT left standing on its row would keep SQLite's read open, so the connection could go on
  // seeing an old state of the file. The reset also readies the statement for its next bindings.
  ~StatementUse() { statement_.Reset(); }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  SqlStatement& statement_;
};

// A null or unknown type name gives nothing: Lookup then treats the row as missing and Entries
// leaves it out.
std::optional<SettingType> ColumnType(const SqlStatement& statement, int column) {
  if (statement.ColumnIsNull(column)) return std::nullopt;
  return SettingsDatabase::TypeFromName(statement.ColumnText(column));
}

// to_chars writes the shortest text that reads back as the same float, with a "." whatever the
// locale; 64 characters are more than that form can need.
std::string FloatText(float value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// The double nearest to the float's shortest decimal form, so that other programs reading the
// file see 0.95 rather than 0.949999988079071; it converts back to the same float.
double FloatAsDouble(float value) {
  const std::string text = FloatText(value);
  // from_chars leaves its target alone when it cannot parse, so the plain conversion stands in as
  // the result.
  double result = value;
  std::from_chars(text.data(), text.data() + text.size(), result);
  return result;
}

}  // namespace

// Holds the mutex for one public call and writes the lines it queued once the mutex is free, so a
// log subscriber may use the store again.
class SettingsDatabase::Lock {
 public:
  // The mutex is not recursive: a method holding a Lock may call only the private helpers, not
  // another public member that locks.
  explicit Lock(SettingsDatabase& owner) : owner_(owner), lock_(owner.mutex_) {}
  ~Lock() {
    std::vector<std::string> lines, warnings;
    // The queues are shared, so they are emptied into locals while the mutex is still held; only
    // the locals are touched after the unlock.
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

// Defined here because the unique_ptr member needs the complete Statements type, which the header
// only declares.
SettingsDatabase::SettingsDatabase() = default;

SettingsDatabase::~SettingsDatabase() {
  // The Lock ends with this body, before the members are destroyed, so queued lines are still
  // written.
  Lock lock(*this);
  CloseLocked();
}

// These names are what the type column holds on disk. TypeFromName must accept the same ones, or
// stored rows would read as missing.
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

// Each failed attempt is followed by CloseLocked, so the next one starts from a closed connection.
// The outcome depends on both the result and onDamage: only a damaged file with MoveAside is
// renamed, while a file that merely failed to open stays in place and the run falls back to
// memory.
bool SettingsDatabase::Open(const std::string& path, OnDamage onDamage) {
  Lock lock(*this);
  CloseLocked();
  std::string problem;
  OpenResult result = TryOpen(path, problem);
  // The file exists and can be read but not written. The second attempt gives its own result, so a
  // read-only file that proves damaged still goes through the handling below.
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
      // The old file is out of the way, so this attempt creates a fresh one. If that fails too,
      // the result is the store in memory, and the message below carries the newer problem.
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

// Expects the mutex to be held and the store closed. On failure it closes again, so IsOpen is
// false, reads give defaults and writes do nothing.
void SettingsDatabase::OpenInMemoryLocked() {
  std::string problem;
  if (!db_.Connect({}, SqlDatabase::Mode::Memory) || !db_.Exec(kCreateTable) || !Prepare(problem)) {
    pending_.push_back("SettingsStore: cannot create an in-memory store: " + db_.Message());
    CloseLocked();
  }
}

// Runs from file access to connection, integrity check, table and statements, and stops at the
// first failure. It may leave the connection open when it fails; Open closes it.
SettingsDatabase::OpenResult SettingsDatabase::TryOpen(const std::string& path, std::string& problem) {
  bool existed = false, readOnly = false;
  if (!PrepareOwnerOnlyFile(path, existed, readOnly, problem)) {
    if (readOnly) return OpenResult::ReadOnly;
    // Something is already at the path but is unusable, so it counts as damaged and may be moved
    // aside. When nothing was there, creation itself failed and there is nothing to move.
    return existed ? OpenResult::Damaged : OpenResult::Failed;
  }

  if (!db_.Connect(path, SqlDatabase::Mode::ReadWrite, kBusyTimeoutMs)) {
    problem = db_.Message();
    return OpenResult::Failed;
  }

  // The first statements read the file: a damaged one fails here.
  std::optional<std::string> mode = db_.QueryText("PRAGMA journal_mode=WAL");
  std::optional<std::string> check;
  // In WAL mode FULL syncs the log at each commit; NORMAL could lose the latest commits in a power
  // cut. An empty check after this line means that one of the three statements failed.
  if (mode && db_.Exec("PRAGMA synchronous=FULL")) check = db_.QueryText("PRAGMA quick_check");
  if (!check) {
    problem = db_.Message();
    return db_.LastFailureIsDamage() ? OpenResult::Damaged : OpenResult::Failed;
  }
  if (*check != "ok") {
    problem = "integrity check: " + *check;
    return OpenResult::Damaged;
  }
  // Another journal mode is no reason to refuse the file: the store works on, and only a line is
  // logged.
  if (*mode != "wal") {
    pending_.push_back("SettingsStore: " + path + " stays in journal mode " + *mode +
                       " (no write-ahead log on this file system)");
  }
  if (!db_.Exec(kCreateTable)) {
    problem = db_.Message();
    return db_.LastFailureIsDamage() ? OpenResult::Damaged : OpenResult::Failed;
  }
  // A settings table of another layout fails to prepare: the file is not one of ours.
  if (!Prepare(problem)) return OpenResult::Damaged;
  // Set only on success, so Path stays empty after a failed attempt.
  path_ = path;
  return OpenResult::Ok;
}

// A store this process may only read: its settings are copied into memory, where this run's
// changes stay. Without write access SQLite may not be able to create the write-ahead log's
// index beside the file; the file is then read as immutable.
SettingsDatabase::OpenResult SettingsDatabase::TryOpenReadOnly(const std::string& path, std::string& problem) {
  SqlDatabase file;
  bool damaged = false;
  // Connects under the given name and checks the content. It sets damaged only when the check
  // itself reports a fault or fails in a way that means damage, which keeps a mere access problem
  // apart.
  auto readable = [&](const std::string& name) {
    if (!file.Connect(name, SqlDatabase::Mode::ReadOnly, kBusyTimeoutMs)) {
      problem = file.Message();
      return false;
    }
    const std::optional<std::string> check = file.QueryText("PRAGMA quick_check");
    problem = !check ? file.Message() : "integrity check: " + *check;
    damaged = check ? *check != "ok" : file.LastFailureIsDamage();
    return check && *check == "ok";
  };
  bool ok = readable(path);
  // Immutable tells SQLite that nobody changes the file, so it needs neither locks nor the log's
  // index. There is no second try on a file already found damaged.
  if (!ok && !damaged) ok = readable("file:" + path + "?immutable=1");
  if (!ok) return damaged ? OpenResult::Damaged : OpenResult::Failed;
  OpenInMemoryLocked();
  // OpenInMemoryLocked returns nothing and closes db_ when it fails, so IsOpen tells whether there
  // is a target to copy into.
  const bool copied = db_.IsOpen() && db_.CopyFrom(file);
  if (!copied) problem = db_.IsOpen() ? db_.Message() : "cannot create an in-memory store";
  file.Close();
  // The copy replaced the in-memory schema: the statements are prepared again on it.
  statements_.reset();
  // The copy brings the file's own schema, which may lack the table if the file was empty.
  if (!copied || !db_.Exec(kCreateTable)) return OpenResult::Failed;
  if (!Prepare(problem)) return OpenResult::Damaged;
  // The path is kept although the data now lives in memory, so Path and the failure messages still
  // name the file.
  path_ = path;
  readOnly_ = true;
  pendingWarnings_.push_back("SettingsStore: " + path +
                             " is read-only; its settings are used and changes are kept in memory for this run");
  return OpenResult::Ok;
}

// All or nothing: the set is built locally and handed to statements_ only when each statement has
// compiled. After a failure statements_ is as it was, and the connection's message is in problem.
bool SettingsDatabase::Prepare(std::string& problem) {
  auto statements = std::make_unique<Statements>();
  struct Item {
    SqlStatement* slot;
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
  };
  for (const auto& item : items) {
    *item.slot = db_.Prepare(item.sql);
    if (!*item.slot) {
      problem = db_.Message();
      return false;
    }
  }
  statements_ = std::move(statements);
  return true;
}

void SettingsDatabase::Close() {
  Lock lock(*this);
  CloseLocked();
}

void SettingsDatabase::CloseLocked() {
  // Statements belong to the connection, so they are released before it closes.
  statements_.reset();
  db_.Close();
  path_.clear();
  readOnly_ = false;
}

bool SettingsDatabase::IsOpen() const {
  std::lock_guard lock(mutex_);
  // An open connection is not enough: without the statements no setting can be read or written.
  // These three getters queue no lines, so a plain lock_guard does.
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

void SettingsDatabase::Report(const char* what) { Report(what, db_.Message()); }

bool SettingsDatabase::Began(const SqlTransaction& transaction) {
  if (!transaction.active()) Report("starting a transaction");
  return transaction.active();
}

bool SettingsDatabase::Committed(SqlTransaction& transaction) {
  if (transaction.Commit()) return true;
  Report("committing", transaction.failure());
  return false;
}

// Queues one line unless it repeats the previous one within kRepeatQuiet. A line written at 10 s
// is dropped at 13 s and written again at 15 s, because a dropped repeat does not restart the
// wait. Only the latest text is remembered, so a different failure in between lets the first one
// through again.
void SettingsDatabase::Report(const char* what, const std::string& reason) {
  std::string text = std::string("SettingsStore: ") + what + " failed on " +
                     (path_.empty() ? std::string("the in-memory store") : path_) + ": " + reason;
  // The same failure every frame (a full disk, a locked file) is written once every few seconds.
  const auto now = std::chrono::steady_clock::now();
  if (text == lastError_ && now - lastErrorTime_ < kRepeatQuiet) return;
  lastError_ = text;
  lastErrorTime_ = now;
  pending_.push_back(std::move(text));
}

// Runs a statement whose parameters are already bound. Step gives false both at the normal end and
// on an error, so Failed decides. The message is read before the StatementUse resets the
// statement.
bool SettingsDatabase::Exec(SqlStatement& statement, const char* what) {
  StatementUse use(statement);
  if (statement.Step() || !statement.Failed()) return true;
  Report(what);
  return false;
}

// Reads one row by key; the caller holds the mutex. A closed store, a missing key, a failed read
// and an unknown type all give nothing, and only the failed read is reported.
std::optional<SettingsDatabase::Stored> SettingsDatabase::Lookup(std::string_view key) {
  if (!statements_) return std::nullopt;
  SqlStatement& s = statements_->select;
  StatementUse use(s);
  if (!s.Bind(1, key).Step()) {
    if (s.Failed()) Report("reading");
    return std::nullopt;
  }
  const auto type = ColumnType(s, 0);
  if (!type) return std::nullopt;
  Stored stored;
  stored.type = *type;
  // Only the field that matches the type is filled; the others keep their defaults, so callers
  // check the type before using a value.
  switch (*type) {
    case SettingType::Int:
      stored.intValue = static_cast<int>(s.ColumnInt(1));
      break;
    case SettingType::Float:
      stored.floatValue = static_cast<float>(s.ColumnReal(1));
      break;
    case SettingType::String:
      stored.text = s.ColumnText(1);
      break;
  }
  return stored;
}

// Inserts or replaces a row, changing its type along with its value. It opens no transaction:
// called alone it commits by itself, called inside a caller's transaction it becomes part of that
// one.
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
  SqlStatement& s = statements_->upsert;
  // The stored type name is what a later Lookup uses to choose the column conversion, so type and
  // value are written together.
  s.Bind(1, key).Bind(2, TypeName(value.type));
  switch (value.type) {
    case SettingType::Int:
      s.Bind(3, std::int64_t{value.intValue});
      break;
    case SettingType::Float:
      s.BindReal(3, FloatAsDouble(value.floatValue));
      break;
    case SettingType::String:
      s.Bind(3, value.text);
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

// The Lock is declared before the transaction, so the transaction ends first, while the mutex is
// still held. An empty list commits an empty transaction and gives true.
bool SettingsDatabase::SetAll(const std::vector<std::pair<std::string, Value>>& values) {
  Lock lock(*this);
  if (!statements_) return false;
  SqlTransaction transaction(db_);
  if (!Began(transaction)) return false;
  for (const auto& [key, value] : values) {
    Stored stored;
    // A new Stored already has type Int, so only the float case sets the type.
    if (const int* i = std::get_if<int>(&value)) {
      stored.intValue = *i;
    } else {
      stored.type = SettingType::Float;
      stored.floatValue = std::get<float>(value);
    }
    if (!Write(key, stored)) return false;
  }
  if (!Committed(transaction)) return false;
  return true;
}

int SettingsDatabase::TakeInt(std::string_view key) { return TakeInt(key, {}); }

// Looks twice: once without a transaction to leave early, and again inside it, because another
// process may have changed or taken the value in between. Only the second value is returned.
int SettingsDatabase::TakeInt(std::string_view key, std::string_view tally) {
  Lock lock(*this);
  // Most frames find nothing pressed: a plain read, no write lock.
  const auto seen = Lookup(key);
  if (!seen || seen->type != SettingType::Int || seen->intValue == 0) return 0;

  SqlTransaction transaction(db_);
  if (!Began(transaction)) return 0;
  const auto stored = Lookup(key);
  const int value = stored && stored->type == SettingType::Int ? stored->intValue : 0;
  if (value != 0) {
    // Only the value column changes, which is enough because the row has just been seen to be an
    // int.
    if (!Exec(statements_->resetInt.Bind(1, key), "resetting")) return 0;
    if (!tally.empty()) {
      const auto count = Lookup(tally);
      Stored next;
      // A missing tally or one of another type counts as 0, so the first take stores 1.
      next.intValue = (count && count->type == SettingType::Int ? count->intValue : 0) + 1;
      if (!Write(tally, next)) return 0;
    }
  }
  // A failed commit rolls back: nothing was reset, so the press stays for the next call.
  if (!Committed(transaction)) return 0;
  return value;
}

// The check, the tally reading and the write share one transaction, so a take by another process
// cannot fall between them. Returns before Committed leave the value unwritten.
SettingsDatabase::Offer SettingsDatabase::OfferInt(std::string_view key, int value, std::string_view tally,
                                                   int* tallyValue) {
  Lock lock(*this);
  if (!statements_) return Offer::Failed;
  SqlTransaction transaction(db_);
  if (!Began(transaction)) return Offer::Failed;
  const auto held = Lookup(key);
  // A row that reads as int 0 is an emptied slot. A float 0 or an empty text is not, and gives
  // Occupied.
  if (held && !(held->type == SettingType::Int && held->intValue == 0)) return Offer::Occupied;
  if (!tally.empty() && tallyValue) {
    const auto count = Lookup(tally);
    *tallyValue = count && count->type == SettingType::Int ? count->intValue : 0;
  }
  Stored stored;
  stored.intValue = value;
  if (!Write(key, stored)) return Offer::Failed;
  if (!Committed(transaction)) return Offer::Failed;
  return Offer::Written;
}

// If OfferInt reported a tally of 4 and the press was then taken, TakeInt has raised it to 5, so
// the comparison fails and the key is left alone. With the tally still at 4 the key is set to 0.
SettingsDatabase::Withdrawal SettingsDatabase::WithdrawInt(std::string_view key, std::string_view tally,
                                                           int tallyValue) {
  Lock lock(*this);
  if (!statements_) return Withdrawal::Failed;
  SqlTransaction transaction(db_);
  if (!Began(transaction)) return Withdrawal::Failed;
  const auto count = Lookup(tally);
  if ((count && count->type == SettingType::Int ? count->intValue : 0) != tallyValue) return Withdrawal::Taken;
  // A default Stored is the int 0, the value that marks a free slot.
  if (!Write(key, Stored{})) return Withdrawal::Failed;
  if (!Committed(transaction)) return Withdrawal::Failed;
  return Withdrawal::Withdrawn;
}

bool SettingsDatabase::HasKey(std::string_view key) {
  Lock lock(*this);
  return Lookup(key).has_value();
}

bool SettingsDatabase::DeleteKey(std::string_view key) {
  Lock lock(*this);
  if (!statements_) return false;
  // Deleting a missing key succeeds in SQL, so the change count tells whether a row went. It must
  // be read right after the delete.
  return Exec(statements_->remove.Bind(1, key), "deleting") && db_.Changes() > 0;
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

// Steps through the rows under the mutex. If a step fails midway, the error is reported and the
// entries read so far are returned.
std::vector<SettingEntry> SettingsDatabase::Entries() {
  Lock lock(*this);
  std::vector<SettingEntry> entries;
  if (!statements_) return entries;
  SqlStatement& s = statements_->list;
  StatementUse use(s);
  while (s.Step()) {
    const auto type = ColumnType(s, 1);
    if (!type) continue;
    Stored stored;
    stored.type = *type;
    if (*type == SettingType::Int) stored.intValue = static_cast<int>(s.ColumnInt(2));
    if (*type == SettingType::Float) stored.floatValue = static_cast<float>(s.ColumnReal(2));
    if (*type == SettingType::String) stored.text = s.ColumnText(2);
    entries.push_back(ToEntry(s.ColumnText(0), stored));
  }
  if (s.Failed()) Report("listing");
  return entries;
}

// Uses the same shortest decimal form as the stored double, so 0.95f is listed as "0.95".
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
