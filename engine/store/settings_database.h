#pragma once
// One settings file: ints, floats and texts by flat text key, in SQLite (WAL mode) so that other
// processes (the remote-control companion, the twindeck-settings tool) can read and write it while
// the app runs. Every write is on disk when the call returns; every read goes to the file, so a
// write of another process shows in the next read. Any thread may call any member (calls are
// serialised). Failures are logged, never thrown: a failed read gives the default.
//
// Layout, for other programs: table settings(key TEXT PRIMARY KEY, type TEXT, value), where type is
// 'int', 'float' or 'string' and value holds an integer, a real or a text.
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/store/sql_database.h"

namespace engine {

enum class SettingType { Int, Float, String };

struct SettingEntry {
  std::string key;
  SettingType type = SettingType::Int;
  std::string value;  // ints and floats in decimal form ("." separator), texts as they are
};

class SettingsDatabase {
 public:
  SettingsDatabase();
  ~SettingsDatabase();
  SettingsDatabase(const SettingsDatabase&) = delete;
  SettingsDatabase& operator=(const SettingsDatabase&) = delete;

  enum class OnDamage { MoveAside, Refuse };
  // Opens the file, creating it readable and writable by its owner only. A damaged file is logged
  // and, with MoveAside (the app's own store), renamed to "<path>.corrupt-<timestamp>" and
  // replaced by an empty store; with Refuse (the tools beside the app) it is left as it is and
  // the call fails. A healthy file that this process may not write is read into memory with a
  // warning: ReadOnly() is then true and writes live in memory for this run. False when no file
  // could be used at all; the settings then live in memory for this run (MoveAside) or the store
  // stays closed (Refuse).
  bool Open(const std::string& path, OnDamage onDamage = OnDamage::MoveAside);
  // The file was opened read-only: writes are not kept on disk.
  bool ReadOnly() const;
  // Settings in memory only, gone when closed.
  void OpenInMemory();
  void Close();
  bool IsOpen() const;
  // The file in use; empty in memory.
  std::string Path() const;

  // A missing key, or one stored with another type, reads as the default.
  void SetInt(std::string_view key, int value);
  int GetInt(std::string_view key, int defaultValue = 0);
  void SetFloat(std::string_view key, float value);
  float GetFloat(std::string_view key, float defaultValue = 0.0f);
  void SetString(std::string_view key, std::string_view value);
  std::string GetString(std::string_view key, std::string_view defaultValue = {});

  // Writes every value (an int or a float by key) in one transaction: one synced commit. False
  // (nothing written) on failure.
  using Value = std::variant<int, float>;
  bool SetAll(const std::vector<std::pair<std::string, Value>>& values);

  // Reads an int and resets it to 0 in one transaction: a write by another process is either seen
  // by this call or left for the next one, never lost or taken twice. Any value other than 0 is
  // reset. A missing key or one of another type reads 0 and is left alone.
  int TakeInt(std::string_view key);
  // The same, and when it takes a value it raises the int under `tally` by 1 in that transaction.
  int TakeInt(std::string_view key, std::string_view tally);

  enum class Offer { Written, Occupied, Failed };
  // Writes `value` under `key` only when the key is missing or holds the int 0, in one write
  // transaction (Occupied when it holds anything else). With a `tally` key, `tallyValue` gets the
  // int stored under it at that moment, so a later change of the tally can be told apart.
  Offer OfferInt(std::string_view key, int value, std::string_view tally = {}, int* tallyValue = nullptr);
  enum class Withdrawal { Withdrawn, Taken, Failed };
  // Takes back an offered press in one write transaction: while `tally` still holds `tallyValue`
  // (nobody has taken the press) the key is reset to 0; Taken when the tally has moved on.
  Withdrawal WithdrawInt(std::string_view key, std::string_view tally, int tallyValue);

  bool HasKey(std::string_view key);
  // True when the key was there.
  bool DeleteKey(std::string_view key);
  void DeleteAll();
  std::optional<SettingEntry> Find(std::string_view key);
  // Every entry, ordered by key.
  std::vector<SettingEntry> Entries();

  static const char* TypeName(SettingType type);
  static std::optional<SettingType> TypeFromName(std::string_view name);

 private:
  enum class OpenResult { Ok, Damaged, ReadOnly, Failed };
  struct Statements;
  class Lock;
  struct Stored {
    SettingType type = SettingType::Int;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string text;
  };

  OpenResult TryOpen(const std::string& path, std::string& problem);
  OpenResult TryOpenReadOnly(const std::string& path, std::string& problem);
  void OpenInMemoryLocked();
  bool Prepare(std::string& problem);
  void CloseLocked();
  std::optional<Stored> Lookup(std::string_view key);
  bool Write(std::string_view key, const Stored& value);
  bool Exec(SqlStatement& statement, const char* what);
  void Report(const char* what);
  void Report(const char* what, const std::string& reason);
  // A transaction that did not begin, or whose commit failed, is reported.
  bool Began(const SqlTransaction& transaction);
  bool Committed(SqlTransaction& transaction);
  static SettingEntry ToEntry(std::string key, const Stored& stored);

  mutable std::mutex mutex_;
  SqlDatabase db_;
  std::unique_ptr<Statements> statements_;
  std::string path_;
  bool readOnly_ = false;
  std::vector<std::string> pending_;          // error lines, written once the mutex is released
  std::vector<std::string> pendingWarnings_;  // warning lines, likewise
  std::string lastError_;
  std::chrono::steady_clock::time_point lastErrorTime_{};
};

}  // namespace engine
