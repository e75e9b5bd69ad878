/*
 * Readies a database path before SQLite connects to it. A path that holds something other than a
 * regular file is turned down; otherwise the file is opened or created, and its mode and those of
 * its side files are narrowed.
 */
#include "engine/store/owner_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/error_text.h"

namespace engine {

bool PrepareOwnerOnlyFile(const std::string& path, bool& existed, bool& readOnly, std::string& problem) {
  namespace fs = std::filesystem;
  readOnly = false;
  std::error_code ec;
  const auto status = fs::status(path, ec);
  existed = fs::exists(status);
  if (existed && !fs::is_regular_file(status)) {
    problem = "not a regular file";
    return false;
  }
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int error = errno;
    problem = engine::ErrorText(error);
    readOnly = existed && (error == EACCES || error == EROFS || error == EPERM) && ::access(path.c_str(), R_OK) == 0;
    return false;
  }
  struct stat info {};
  // The mask 077 covers group and other bits: 0644 leaves 044 and is narrowed, 0600 leaves 0 and
  // is not touched.
  if (::fstat(fd, &info) == 0 && (info.st_mode & 077) != 0) ::fchmod(fd, 0600);
  ::close(fd);
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string side = path + suffix;
    if (fs::exists(side, ec)) fs::permissions(side, fs::perms::owner_read | fs::perms::owner_write, ec);
  }
  return true;
}

}  // namespace engine
