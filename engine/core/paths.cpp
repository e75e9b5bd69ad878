/*
 * Finds the data folder and the persistent folder and remembers both in two strings shared by this
 * unit. A getter fills its string on first use from the matching default, unless a setter stored a
 * path earlier; an empty string counts as not set yet. Setting the data folder only stores the
 * path, while setting the persistent folder also creates it.
 */
#include "engine/core/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/log.h"

#ifndef TWINDECK_DEFAULT_DATA_DIR
#define TWINDECK_DEFAULT_DATA_DIR "data"
#endif

namespace engine {
namespace {

std::string g_dataPath;
std::string g_persistentPath;

std::string ExecutableFolder() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

}  // namespace

std::string Paths::DefaultDataPath() {
  // A data/ folder beside the program wins (an installed or copied build), else the build's own.
  std::string besideExe = ExecutableFolder() + "/data";
  std::error_code ec;
  if (!besideExe.empty() && std::filesystem::is_directory(besideExe, ec)) return besideExe;
  return TWINDECK_DEFAULT_DATA_DIR;
}

std::string Paths::DefaultPersistentDataPath() {
  // An empty variable counts as unset. The last resort carries the user id, so that users sharing
  // the temporary folder get different paths.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/twindeck";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/twindeck";
  return std::filesystem::temp_directory_path().string() + "/twindeck-" + std::to_string(getuid());
}

std::string Paths::DataPath() {
  if (g_dataPath.empty()) g_dataPath = DefaultDataPath();
  return g_dataPath;
}

std::string Paths::PersistentDataPath() {
  if (g_persistentPath.empty()) SetPersistentDataPath(DefaultPersistentDataPath());
  return g_persistentPath;
}

void Paths::SetDataPath(std::string path) { g_dataPath = std::move(path); }

void Paths::SetPersistentDataPath(std::string path) {
  std::error_code ec;
  // Only a folder created here is made owner-only; an existing one keeps its permissions. The path
  // is stored even when creation fails, so later calls return it without trying again.
  if (!std::filesystem::exists(path, ec)) {
    std::filesystem::create_directories(path, ec);
    if (ec)
      Log::Error("Cannot create the persistent data folder " + path + ": " + ec.message());
    else
      ::chmod(path.c_str(), 0700);
  }
  g_persistentPath = std::move(path);
}

}  // namespace engine
