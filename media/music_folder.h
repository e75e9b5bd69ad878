#pragma once
// Where this platform keeps the user's music: the XDG music directory (user-dirs.dirs, else the
// XDG_MUSIC_DIR environment variable), else ~/Music. Main thread.
#include <string>
#include <string_view>
#include <vector>

namespace media {

class MusicFolder {
 public:
  // Candidate music folders in order of preference, the preferred one last (a caller takes the
  // last one that exists): ~/Music, then the XDG music directory when it is set to another folder
  // than the home folder itself (which XDG uses for "not set") or ~/Music.
  static std::vector<std::string> Candidates();

  // XDG_MUSIC_DIR from the text of a user-dirs.dirs file, with "$HOME" replaced by `home`; "" when
  // the file does not set it. Values are "$HOME/..." or absolute paths; anything else is ignored.
  static std::string ParseUserDirs(std::string_view text, std::string_view home);

  static std::string HomeFolder();
};

}  // namespace media
