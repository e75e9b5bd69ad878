/*
 * Cuts path strings at their separators without checking that the paths exist. LastSeparator does
 * the searching, UpFolder and FolderName cut on either side of what it finds, and Extension works
 * on the result of FolderName. GetRootFolder differs in using std::filesystem to climb.
 */
#include "media/path_operations.h"

#include <filesystem>
#include <system_error>

#include "engine/core/paths.h"

namespace media {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::size_t LastSeparator(std::string_view s) {
  for (std::size_t i = s.size(); i-- > 0;)
    if (IsSeparator(s[i])) return i;
  return std::string_view::npos;
}

}  // namespace

std::string PathOperations::SearchRootPath() {
  std::string path = engine::Paths::ApplicationDataPath();
  // UpFolder either shortens the text or returns it unchanged, so the loop ends: /opt/app/data,
  // /opt/app/, /opt/, /.
  for (std::string up = UpFolder(path); up != path; up = UpFolder(path)) path = std::move(up);
  return path;
}

std::string PathOperations::GetRootFolder() {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path path = fs::absolute(engine::Paths::PersistentDataPath(), ec);
  if (ec) path = engine::Paths::PersistentDataPath();
  // parent_path() of a root is the root itself.
  for (fs::path parent = path.parent_path(); !parent.empty() && parent != path; parent = path.parent_path())
    path = std::move(parent);
  return path.string();
}

std::string PathOperations::UpFolder(std::string_view s) {
  if (s.empty()) return std::string();
  // The last character is left out of the search so that a trailing separator does not stop the
  // climb.
  const std::size_t cut = LastSeparator(s.substr(0, s.size() - 1));
  return std::string(cut == std::string_view::npos ? s : s.substr(0, cut + 1));
}

std::string PathOperations::FolderName(std::string_view p, bool /*isFolder*/) {
  const std::size_t cut = LastSeparator(p);
  return std::string(cut == std::string_view::npos ? p : p.substr(cut + 1));
}

std::string PathOperations::GetPostfixByPath(std::string_view p) {
  return std::string(p.size() <= 3 ? p : p.substr(p.size() - 3));
}

std::string PathOperations::Extension(std::string_view p) {
  // Searching the name alone keeps a dot in a folder from counting: "/a.b/c" has no extension.
  const std::string name = FolderName(p);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

}  // namespace media
