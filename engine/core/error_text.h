#pragma once
// The system's text for an errno value, safe on any thread: std::strerror may hand back a buffer
// that the next call on another thread overwrites.
#include <string>

namespace engine {

std::string ErrorText(int error);

}  // namespace engine
