#pragma once
// Which folders the library indexes: the platform's music folder, then the folders listed under
// the setting twindeck.library.folders (one absolute path a line), without repeats. Any thread
// (the settings store serialises its calls).
#include <string>
#include <vector>

namespace media {

constexpr const char* kLibraryFoldersKey = "twindeck.library.folders";

std::vector<std::string> LibraryFolders();
// The setting's text made into folders: one a line, blank lines and relative paths left out.
std::vector<std::string> ParseLibraryFolders(const std::string& text);

}  // namespace media
