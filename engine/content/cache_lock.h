#pragma once
// An advisory lock (flock) on a cache folder's lock file, held for the life of the object, so
// that processes sharing the folder take turns at its clean-up and its index. Blocks until the
// lock is free; a lock file that cannot be opened is logged and the work goes on unlocked.
#include <string>

namespace engine {

class CacheLock {
 public:
  static constexpr const char* kFileName = ".lock";

  explicit CacheLock(const std::string& folder);
  ~CacheLock();
  CacheLock(const CacheLock&) = delete;
  CacheLock& operator=(const CacheLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace engine
