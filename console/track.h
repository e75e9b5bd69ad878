#pragma once
// One added device file in record form.
#include <string>

namespace console {

struct Track {
  std::string Name;
  std::string Path;
  float Length = 0;  // seconds
};

}  // namespace console
