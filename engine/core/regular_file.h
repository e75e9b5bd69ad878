#pragma once
// Reads small files that come from outside (configuration, info files): only a regular file is
// read (a folder, a FIFO or a device is refused without blocking), and only up to a size cap.
// Any thread.
#include <cstddef>
#include <string>

namespace engine {

class RegularFile {
 public:
  // The whole file into `text`; false with `error` saying why ("cannot read PATH: No such file or
  // directory", "PATH is not a regular file", "PATH is larger than N bytes").
  static bool Read(const std::string& path, std::size_t maxBytes, std::string& text, std::string& error);
};

}  // namespace engine
