#pragma once
// Path text operations of the file browser. Both '/' and '\' count as separators; every
// comparison is exact and case-sensitive. Pure text functions except the two root folders,
// which read the engine's paths. Main thread for the root folders, any thread otherwise.
#include <string>
#include <string_view>

namespace media {

class PathOperations {
 public:
  // The application data path walked up with UpFolder until it stops changing ("/" here).
  static std::string SearchRootPath();
  // The file-system root of the persistent data path ("/" here).
  static std::string GetRootFolder();
  // Everything up to and including the last separator before the last character; `s` itself
  // when there is none: /a/b/c -> /a/b/, /a/b/ -> /a/, / -> /, C:/ -> C:/.
  static std::string UpFolder(std::string_view s);
  // The text after the last separator (empty when `p` ends with one). `isFolder` has no effect.
  static std::string FolderName(std::string_view p, bool isFolder = false);
  // The last three characters (the whole text when shorter).
  static std::string GetPostfixByPath(std::string_view p);
  // The file name's text from its last dot on (".mp3"); empty when the name has no dot.
  static std::string Extension(std::string_view p);
};

}  // namespace media
