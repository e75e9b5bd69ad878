#include "engine/core/error_text.h"

#include <cstring>

namespace engine {

std::string ErrorText(int error) {
  char buffer[256];
  // The GNU strerror_r: the text is in `buffer` or in a constant string of the library's own.
  return ::strerror_r(error, buffer, sizeof buffer);
}

}  // namespace engine
