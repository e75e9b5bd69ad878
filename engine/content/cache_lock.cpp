/*
 * Opens or creates the lock file, then waits in flock, starting again when a signal interrupts the
 * wait; after a failure fd_ is -1 and the destructor has nothing to release.
 */
#include "engine/content/cache_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "engine/core/log.h"

namespace engine {

CacheLock::CacheLock(const std::string& folder) {
  const std::string path = folder + "/" + kFileName;
  // O_NOFOLLOW makes the open fail on a symbolic link; O_CLOEXEC keeps an exec'd program from
  // inheriting the descriptor and holding the lock.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  int result = fd_ < 0 ? -1 : 0;
  if (fd_ >= 0) {
    do {
      result = ::flock(fd_, LOCK_EX);
    } while (result != 0 && errno == EINTR);
  }
  if (result != 0) {
    Log::Warning("The content cache lock " + path +
                 " cannot be taken: " + std::error_code(errno, std::generic_category()).message());
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
}

CacheLock::~CacheLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace engine
