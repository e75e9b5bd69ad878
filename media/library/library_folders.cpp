/*
 * Gathers the folders to scan: one existing platform folder at most, then the parsed setting, each
 * path kept once in the order found.
 */
#include "media/library/library_folders.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "engine/store/settings_store.h"
#include "media/music_folder.h"

namespace media {

std::vector<std::string> ParseLibraryFolders(const std::string& text) {
  std::vector<std::string> folders;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    // Paths are compared as text after trailing spaces and '\r' are cut, so "/music \r" repeats
    // "/music", but "/music/" does not.
    if (line.empty() || line.front() != '/') continue;
    if (std::find(folders.begin(), folders.end(), line) == folders.end()) folders.push_back(line);
  }
  return folders;
}

std::vector<std::string> LibraryFolders() {
  std::vector<std::string> folders;
  const auto candidates = MusicFolder::Candidates();
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
    std::error_code ec;
    // The error_code overload turns a path that cannot be looked up into false instead of an
    // exception.
    if (std::filesystem::is_directory(*it, ec)) {
      folders.push_back(*it);
      break;
    }
  }
  for (const std::string& folder : ParseLibraryFolders(engine::SettingsStore::GetString(kLibraryFoldersKey)))
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
  return folders;
}

}  // namespace media
