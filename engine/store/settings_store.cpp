/*
 * Puts a layer of waiting values in front of one process-wide SettingsDatabase. Published numbers
 * go into a map that typed reads look at first, and PublishPending or FlushPublished later moves
 * them to the database in one transaction. Plain writes and deletes first drop the waiting value
 * of their key, since it would otherwise hide the new state and later overwrite it. The map has
 * its own mutex, which is released before the database is called.
 */
#include "engine/store/settings_store.h"

#include <atomic>
#include <map>
#include <mutex>
#include <variant>

#include "engine/core/paths.h"

namespace engine {
namespace {

// Published values not yet in the file, by key. Reads from other threads see them under the lock.
struct Pending {
  std::mutex mutex;
  // The transparent comparator lets find take a string_view without building a string.
  std::map<std::string, SettingsDatabase::Value, std::less<>> values;
  // Changed only with the mutex held, so it agrees with the map whenever the lock is free.
  std::atomic<bool> any{false};  // values is not empty: reads skip the lock while nothing waits
  // Far enough in the past that the first PublishPending finds its write due.
  double lastWrite = -1e9;
};

Pending& Published() {
  static Pending& pending = *new Pending;  // never destroyed, like the database
  return pending;
}

// The pending value of `key`, if any.
template <typename T>
std::optional<T> PendingValue(std::string_view key) {
  auto& p = Published();
  if (!p.any.load(std::memory_order_acquire)) return std::nullopt;
  std::lock_guard lock(p.mutex);
  const auto it = p.values.find(key);
  if (it == p.values.end()) return std::nullopt;
  if (const T* value = std::get_if<T>(&it->second)) return *value;
  return std::nullopt;
}

bool HasPending(std::string_view key) {
  auto& p = Published();
  if (!p.any.load(std::memory_order_acquire)) return false;
  std::lock_guard lock(p.mutex);
  return p.values.find(key) != p.values.end();
}

// A later value for the same key replaces the earlier one, so only the latest reaches the file.
void Publish(std::string_view key, SettingsDatabase::Value value) {
  auto& p = Published();
  std::lock_guard lock(p.mutex);
  p.values.insert_or_assign(std::string(key), value);
  p.any.store(true, std::memory_order_release);
}

void Forget(std::string_view key) {
  auto& p = Published();
  if (!p.any.load(std::memory_order_acquire)) return;
  std::lock_guard lock(p.mutex);
  if (const auto it = p.values.find(key); it != p.values.end()) p.values.erase(it);
  p.any.store(!p.values.empty(), std::memory_order_release);
}

// Starts in memory on first use, so calls made before Open already have a working store.
SettingsDatabase& Shared() {
  static SettingsDatabase& database = *[] {
    auto* created = new SettingsDatabase;  // never destroyed: callers may still run at exit
    created->OpenInMemory();
    return created;
  }();
  return database;
}

}  // namespace

SettingsDatabase& SettingsStore::Database() { return Shared(); }

bool SettingsStore::Open(const std::string& path) {
  // Waiting values belong to the store in use until now, so they are written before Open replaces
  // it.
  FlushPublished();
  return Shared().Open(path);
}

void SettingsStore::Close() {
  FlushPublished();
  Shared().OpenInMemory();
}

void SettingsStore::PublishInt(std::string_view key, int value) { Publish(key, value); }

void SettingsStore::PublishFloat(std::string_view key, float value) { Publish(key, value); }

// After a write at 10.0 s, calls at 10.1 s and 10.2 s return and one at 10.25 s writes. When
// nothing waits, lastWrite stays as it is.
void SettingsStore::PublishPending(double nowSeconds) {
  auto& p = Published();
  if (!p.any.load(std::memory_order_acquire)) return;
  {
    std::lock_guard lock(p.mutex);
    // A clock that went back (a new engine starts its time at 0) makes the write due.
    if (p.values.empty() || (nowSeconds >= p.lastWrite && nowSeconds - p.lastWrite < kPublishSeconds)) return;
    p.lastWrite = nowSeconds;
  }
  // Called outside the block above because it takes the same mutex, which is not recursive.
  FlushPublished();
}

// Empties the map into a local list under the lock and writes after releasing it, so readers of
// waiting values do not wait for the disk.
void SettingsStore::FlushPublished() {
  std::vector<std::pair<std::string, SettingsDatabase::Value>> values;
  {
    auto& p = Published();
    std::lock_guard lock(p.mutex);
    if (p.values.empty()) return;
    values.assign(std::make_move_iterator(p.values.begin()), std::make_move_iterator(p.values.end()));
    p.values.clear();
    p.any.store(false, std::memory_order_release);
  }
  Database().SetAll(values);
}

std::string SettingsStore::DefaultPath() { return Paths::PersistentDataPath() + "/settings.db"; }

void SettingsStore::SetInt(std::string_view key, int value) {
  Forget(key);
  Database().SetInt(key, value);
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) {
  if (const auto pending = PendingValue<int>(key)) return *pending;
  return Database().GetInt(key, defaultValue);
}

void SettingsStore::SetFloat(std::string_view key, float value) {
  Forget(key);
  Database().SetFloat(key, value);
}

float SettingsStore::GetFloat(std::string_view key, float defaultValue) {
  if (const auto pending = PendingValue<float>(key)) return *pending;
  return Database().GetFloat(key, defaultValue);
}

void SettingsStore::SetString(std::string_view key, std::string_view value) {
  Forget(key);
  Database().SetString(key, value);
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) {
  return Database().GetString(key, defaultValue);
}

int SettingsStore::TakeInt(std::string_view key) { return Database().TakeInt(key); }
// A take from "play" also raises the count under "twindeck.taken.play".
int SettingsStore::TakeMailbox(std::string_view key) { return Database().TakeInt(key, MailboxTally(key)); }

bool SettingsStore::HasKey(std::string_view key) { return HasPending(key) || Database().HasKey(key); }

void SettingsStore::DeleteKey(std::string_view key) {
  Forget(key);
  Database().DeleteKey(key);
}

void SettingsStore::DeleteAll() {
  {
    // Cleared before the table is, or the next flush would bring deleted keys back.
    auto& p = Published();
    std::lock_guard lock(p.mutex);
    p.values.clear();
    p.any.store(false, std::memory_order_release);
  }
  Database().DeleteAll();
}

std::vector<SettingEntry> SettingsStore::Entries() {
  // The listing comes from the database alone, so waiting values are written first to appear in
  // it.
  FlushPublished();
  return Database().Entries();
}

}  // namespace engine
