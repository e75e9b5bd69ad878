#pragma once
// The app's one settings store, shared with the remote-control companion: ints, floats and texts
// by flat text key (see SettingsDatabase for the rules). The app opens DefaultPath() at start-up;
// until then, and after Close, calls use a store in memory. Open, Close and the Publish calls on
// the main thread; the other operations from any thread. Nothing here throws.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/store/settings_database.h"

namespace engine {

class SettingsStore {
 public:
  // False when the file could not be used; the store then works in memory for this run.
  static bool Open(const std::string& path);
  static void Close();
  // <persistent folder>/settings.db
  static std::string DefaultPath();

  static void SetInt(std::string_view key, int value);
  static int GetInt(std::string_view key, int defaultValue = 0);
  static void SetFloat(std::string_view key, float value);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static void SetString(std::string_view key, std::string_view value);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  // Read-and-reset of a mailbox key, atomic against other processes.
  static int TakeInt(std::string_view key);
  // The same, counting each take under MailboxTally(key) in the same transaction, so that a
  // companion can tell that its own press was taken.
  static int TakeMailbox(std::string_view key);
  static std::string MailboxTally(std::string_view key) { return "twindeck.taken." + std::string(key); }
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  // Writes are on disk when they return; kept for callers that save explicitly. Published values
  // still waiting are written too.
  static void Save() { FlushPublished(); }

  // For values that change every frame while a control moves and that other programs read (a
  // deck's fader level, the crossfader's published state): this process reads the new value at
  // once, the file gets the latest one at most every kPublishSeconds (PublishPending, which the
  // engine calls once a frame), and at once on Save, Close, FlushPublished or a plain write or
  // delete of the key. Main thread.
  static constexpr double kPublishSeconds = 0.25;
  static void PublishInt(std::string_view key, int value);
  static void PublishFloat(std::string_view key, float value);
  // Writes what waits when kPublishSeconds have passed since the last such write.
  static void PublishPending(double nowSeconds);
  static void FlushPublished();
  static std::vector<SettingEntry> Entries();

  static SettingsDatabase& Database();
};

}  // namespace engine
