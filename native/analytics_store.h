#pragma once
// The local analytics store: an SQLite file (owner-only, write-ahead log) of AnalyticsRow, oldest
// first, holding at most kMaxRows (appending past it drops the oldest). Shared by the app's writer
// and upload threads and by the twindeck-analytics tool in another process. Any thread; calls are
// serialised. Failures are logged and answered with false or an empty result.
//
// Layout, for other programs: table events(id INTEGER PRIMARY KEY AUTOINCREMENT, time INTEGER
// (ms since the epoch, UTC), session TEXT, method TEXT, arguments TEXT (a JSON array)).
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/store/sql_database.h"
#include "native/analytics_row.h"

namespace native {

struct AnalyticsStats {
  bool ok = true;  // false when the store could not be read (the figures are then incomplete)
  std::int64_t rows = 0;
  std::int64_t sessions = 0;
  std::int64_t firstTimeMs = 0;  // 0 when empty
  std::int64_t lastTimeMs = 0;
  std::map<std::string, std::int64_t> perMethod;
};

class AnalyticsStore {
 public:
  static constexpr std::int64_t kMaxRows = 50000;

  // <persistent folder>/analytics.db
  static std::string DefaultPath();

  // The tools open an existing store (ReadOnly to look, Existing to clear); the app creates it.
  bool Open(const std::string& path, engine::SqlDatabase::Access access = engine::SqlDatabase::Access::Create);
  void Close();
  bool IsOpen() const;

  // Appends in one transaction and trims to kMaxRows; false (nothing stored) on failure.
  bool Append(const std::vector<AnalyticsRow>& rows);
  // Empty when SQLite finds the file sound, else what it found wrong.
  std::string Damage();
  // After a failed Open: the file is there but damaged, or no database at all.
  bool OpenFoundDamage() const;
  // Up to `limit` rows in id order from the oldest (limit 0: all). `ok`, when given, tells
  // whether every row could be read.
  std::vector<AnalyticsRow> Oldest(std::size_t limit = 0, bool* ok = nullptr);
  bool Delete(const std::vector<std::int64_t>& ids);
  bool Clear();
  std::int64_t Count();
  AnalyticsStats Stats();
  // Why the last call that failed did (also logged).
  std::string LastError() const;

 private:
  bool Prepare();
  void FinalizeStatements();
  void Report(const std::string& what, const std::string& error);

  mutable std::mutex mutex_;
  engine::SqlDatabase db_;
  engine::SqlStatement insert_, trim_, oldest_, remove_, count_;
  std::string path_;
  std::string lastError_;
  bool warnedFull_ = false;
};

}  // namespace native
