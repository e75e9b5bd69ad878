#pragma once
// Analyses kept between runs, by content key, in a small SQLite file of their own in the
// persistent folder (shared by the console and twindeck-analyze; several connections may use it
// at once). A damaged file is moved aside to "<path>.corrupt-<timestamp>" and a new one started;
// rows written by another analysis version are ignored. One object per thread; failures are
// logged and read as a miss.
#include <optional>
#include <string>

#include "engine/analysis/track_analysis.h"
#include "engine/store/sql_database.h"

namespace engine {

class AnalysisCache {
 public:
  // Bump whenever the analysis gives different results for the same audio.
  static constexpr int kVersion = 1;
  static constexpr const char* kFileName = "twindeck-analysis.db";

  // False (and every lookup a miss) when no file could be used.
  bool Open(const std::string& path);
  bool IsOpen() const { return db_.IsOpen(); }

  std::optional<TrackAnalysis> Find(const std::string& key);
  // Results of cancelled analyses are not stored.
  bool Store(const std::string& key, const TrackAnalysis& analysis);

 private:
  bool OpenOnce(const std::string& path, bool& damaged);

  SqlDatabase db_;
  std::string problem_;
};

}  // namespace engine
