/*
 * Forwards static calls to one process-wide SettingsDatabase, which does the locking, storage and
 * error logging. The first call creates it in memory, Open switches that same object to a file,
 * and Close puts it back on an empty memory store, so callers always reach the same object.
 */
#include "engine/store/settings_store.h"

#include "engine/core/paths.h"

namespace engine {
namespace {

SettingsDatabase& Shared() {
  // The language runs this initializer once even when several threads make the first call
  // together.
  static SettingsDatabase& database = *[] {
    auto* created = new SettingsDatabase;  // never destroyed: callers may still run at exit
    created->OpenInMemory();
    return created;
  }();
  return database;
}

}  // namespace

SettingsDatabase& SettingsStore::Database() { return Shared(); }

bool SettingsStore::Open(const std::string& path) { return Shared().Open(path); }

// Opening in memory closes the file first; values set afterwards don't reach it.
void SettingsStore::Close() { Shared().OpenInMemory(); }

std::string SettingsStore::DefaultPath() { return Paths::PersistentDataPath() + "/settings.db"; }

void SettingsStore::SetInt(std::string_view key, int value) { Database().SetInt(key, value); }

int SettingsStore::GetInt(std::string_view key, int defaultValue) { return Database().GetInt(key, defaultValue); }

void SettingsStore::SetFloat(std::string_view key, float value) { Database().SetFloat(key, value); }

float SettingsStore::GetFloat(std::string_view key, float defaultValue) {
  return Database().GetFloat(key, defaultValue);
}

void SettingsStore::SetString(std::string_view key, std::string_view value) { Database().SetString(key, value); }

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) {
  return Database().GetString(key, defaultValue);
}

int SettingsStore::TakeInt(std::string_view key) { return Database().TakeInt(key); }
// For the key "next" the counter is "twindeck.taken.next"; taking a non-zero value raises it, say
// from 3 to 4, while finding 0 leaves it alone.
int SettingsStore::TakeMailbox(std::string_view key) { return Database().TakeInt(key, MailboxTally(key)); }

bool SettingsStore::HasKey(std::string_view key) { return Database().HasKey(key); }

void SettingsStore::DeleteKey(std::string_view key) { Database().DeleteKey(key); }

void SettingsStore::DeleteAll() { Database().DeleteAll(); }

std::vector<SettingEntry> SettingsStore::Entries() { return Database().Entries(); }

}  // namespace engine
