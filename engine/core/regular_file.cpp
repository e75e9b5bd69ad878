/*
 * Reads a file through one descriptor: it is opened first, then its type and size are checked on
 * that descriptor, so the checks and the reading concern the same file. The size only sets the
 * initial buffer, as the loop reads on until the end of the file.
 */
#include "engine/core/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace engine {

namespace {

std::string Reason(int error) { return std::error_code(error, std::generic_category()).message(); }

}  // namespace

bool RegularFile::Read(const std::string& path, std::size_t maxBytes, std::string& text, std::string& error) {
  text.clear();
  // Non-blocking, so that opening a FIFO does not wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot read " + path + ": " + Reason(errno);
    return false;
  }
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0;
  if (!ok) {
    error = "cannot read " + path + ": " + Reason(errno);
  } else if (!S_ISREG(info.st_mode)) {
    error = path + (S_ISDIR(info.st_mode) ? " is a folder, not a file" : " is not a regular file");
    ok = false;
  } else if (static_cast<std::size_t>(info.st_size) > maxBytes) {
    error = path + " is larger than " + std::to_string(maxBytes) + " bytes";
    ok = false;
  }
  if (ok) {
    text.resize(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    // One byte beyond the cap tells a file that grew while being read.
    char probe = 0;
    // With a cap of 10 and a file that grew from 8 to 9 bytes, the probe appends the ninth and the
    // next read ends the loop. An eleventh byte fails the read.
    while (ok) {
      const bool pastEnd = filled == text.size();
      const ssize_t n = pastEnd ? ::read(fd, &probe, 1) : ::read(fd, text.data() + filled, text.size() - filled);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = "cannot read " + path + ": " + Reason(errno);
        ok = false;
      } else if (n == 0) {
        break;
      } else if (pastEnd) {
        if (filled >= maxBytes) {
          error = path + " is larger than " + std::to_string(maxBytes) + " bytes";
          ok = false;
        } else {
          text.push_back(probe);
          ++filled;
        }
      } else {
        filled += static_cast<std::size_t>(n);
      }
    }
    // A file that shrank ends early; this cuts off the unfilled rest of the buffer.
    text.resize(filled);
  }
  ::close(fd);
  if (!ok) text.clear();
  return ok;
}

}  // namespace engine
