/*
 * Keeps analysis results in a SQLite table with one row per key, turning each beat grid into text
 * and back. Open must succeed before Find or Store do anything; it checks the file first and, if
 * the contents are damaged, moves it aside and tries once more with a fresh one. Store replaces
 * the row under a key, and Find returns only rows of the current version whose tempo and grid
 * agree.
 */
#include "engine/analysis/analysis_cache.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <sstream>

#include "engine/core/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS analysis(key TEXT PRIMARY KEY, version INTEGER NOT NULL, bpm REAL NOT NULL, "
    "grid TEXT NOT NULL, lufs REAL, error TEXT NOT NULL)";

// The grid as "start:period" pairs separated by ";", with every digit a double needs.
std::string GridText(const BeatGrid& grid) {
  std::string text;
  // A number takes at most 24 characters here, so separator, colon and terminator bring a pair to
  // 51 of the 64 bytes.
  char pair[64];
  for (const BeatGridSegment& s : grid.segments()) {
    std::snprintf(pair, sizeof pair, "%s%.17g:%.17g", text.empty() ? "" : ";", s.startSeconds, s.beatSeconds);
    text += pair;
  }
  return text;
}

// One malformed pair discards the whole grid rather than leaving a gap in it; Find then treats a
// row that has a tempo as a miss. "0:0.5;60:0.48" gives two segments.
BeatGrid GridFromText(const std::string& text) {
  std::vector<BeatGridSegment> segments;
  std::istringstream in(text);
  std::string item;
  while (std::getline(in, item, ';')) {
    BeatGridSegment s;
    if (std::sscanf(item.c_str(), "%lf:%lf", &s.startSeconds, &s.beatSeconds) != 2) return {};
    segments.push_back(s);
  }
  return BeatGrid(std::move(segments));
}

std::string AsidePath(const std::string& path) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = path + ".corrupt-" + stamp;
  std::string aside = base;
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link also counts as taken; a second file
  // within the same second gets "-2", the next "-3".
  for (int n = 2; fs::exists(fs::symlink_status(aside, ec)); ++n) aside = base + "-" + std::to_string(n);
  return aside;
}

}  // namespace

// Sets damaged only when the contents are at fault, which is what lets Open move the file; other
// failures leave it false. A failure after the database has opened closes it again.
bool AnalysisCache::OpenOnce(const std::string& path, bool& damaged) {
  damaged = false;
  if (!db_.Open(path)) {
    damaged = db_.LastFailureIsDamage();
    return false;
  }
  auto check = db_.Prepare("PRAGMA quick_check");
  const bool stepped = check && check.Step();
  if (!stepped || check.ColumnText(0) != "ok") {
    // A check that returned a row other than "ok" proves damage by itself; one that returned none
    // counts only if the error says so.
    damaged = stepped || db_.LastFailureIsDamage() || check.Error().find("malformed") != std::string::npos ||
              check.Error().find("not a database") != std::string::npos;
    problem_ = stepped ? check.ColumnText(0) : check.Error();
    check = {};
    db_.Close();
    return false;
  }
  check = {};
  if (!db_.Exec(kSchema)) {
    damaged = db_.LastFailureIsDamage();
    problem_ = db_.LastError();
    db_.Close();
    return false;
  }
  return true;
}

bool AnalysisCache::Open(const std::string& path) {
  bool damaged = false;
  problem_.clear();
  if (OpenOnce(path, damaged)) return true;
  if (problem_.empty()) problem_ = db_.LastError();
  std::error_code ec;
  if (!damaged || !fs::is_regular_file(fs::symlink_status(path, ec))) {
    Log::Warning("Analysis cache: cannot open " + path + ": " + problem_);
    return false;
  }
  const std::string aside = AsidePath(path);
  Log::Warning("Analysis cache: " + path + " is damaged (" + problem_ + "); moved aside to " + aside);
  fs::rename(path, aside, ec);
  // The write-ahead log and its index belong to the damaged file.
  for (const char* suffix : {"-wal", "-shm"}) {
    // A separate code keeps ec for the main file's rename, which is tested after the loop.
    std::error_code ignored;
    if (fs::exists(path + suffix, ignored)) fs::rename(path + suffix, aside + suffix, ignored);
  }
  if (ec) {
    Log::Warning("Analysis cache: cannot move " + path + " aside: " + ec.message());
    return false;
  }
  if (OpenOnce(path, damaged)) return true;
  Log::Warning("Analysis cache: cannot start " + path + ": " + db_.LastError());
  return false;
}

std::optional<TrackAnalysis> AnalysisCache::Find(const std::string& key) {
  if (!db_.IsOpen() || key.empty()) return std::nullopt;
  auto row = db_.Prepare("SELECT bpm, grid, lufs, error FROM analysis WHERE key = ?1 AND version = ?2");
  row.Bind(1, key).Bind(2, std::int64_t{kVersion});
  if (!row.Step()) return std::nullopt;
  TrackAnalysis found;
  found.bpm = row.ColumnReal(0);
  found.grid = GridFromText(row.ColumnText(1));
  found.lufs = row.ColumnIsNull(2) ? NAN : row.ColumnReal(2);
  found.error = row.ColumnText(3);
  // A row that does not hold together is a miss: the track is analysed again and the row replaced.
  if (found.hasTempo() == found.grid.empty()) return std::nullopt;
  return found;
}

bool AnalysisCache::Store(const std::string& key, const TrackAnalysis& analysis) {
  // Other errors are stored, so a track that fails is not analysed again under this version.
  if (!db_.IsOpen() || key.empty() || analysis.error == "cancelled") return false;
  auto row = db_.Prepare(
      "INSERT OR REPLACE INTO analysis(key, version, bpm, grid, lufs, error) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  row.Bind(1, key).Bind(2, std::int64_t{kVersion}).BindReal(3, analysis.bpm).Bind(4, GridText(analysis.grid));
  // An unbound parameter is NULL: no loudness.
  if (analysis.hasLoudness()) row.BindReal(5, analysis.lufs);
  row.Bind(6, analysis.error);
  if (!row.Run()) {
    Log::Warning("Analysis cache: cannot store a result: " + row.Error());
    return false;
  }
  return true;
}

}  // namespace engine
