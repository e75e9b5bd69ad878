/*
 * Renames a damaged database out of the way with its write-ahead log, under the first free
 * time-stamped name.
 */
#include "engine/store/move_aside.h"

#include <ctime>
#include <filesystem>
#include <system_error>

namespace engine {
namespace {

std::string TimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &local);
  return buffer;
}

}  // namespace

std::string MoveAside(const std::string& path, std::string& problem) {
  namespace fs = std::filesystem;
  const std::string base = path + ".corrupt-" + TimeStamp();
  std::string aside = base;
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link also counts as a taken name.
  for (int n = 2; fs::exists(fs::symlink_status(aside, ec)); ++n) aside = base + "-" + std::to_string(n);
  fs::rename(path, aside, ec);
  if (ec) {
    problem = ec.message();
    return {};
  }
  // The log takes the new database name plus -wal, so the two still belong together.
  if (fs::exists(fs::symlink_status(path + "-wal", ec))) fs::rename(path + "-wal", aside + "-wal", ec);
  fs::remove(path + "-shm", ec);
  return aside;
}

}  // namespace engine
