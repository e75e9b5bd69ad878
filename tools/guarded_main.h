#pragma once
// The tools' main: runs the tool's own body and turns whatever escapes it (a file system error,
// memory running out) into its reason on standard error and the given exit status, never an abort.
#include <cstdio>
#include <exception>

namespace tools {

template <typename Body>
int GuardedMain(const char* program, int failedStatus, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", program, e.what());
  } catch (...) {
    std::fprintf(stderr, "%s: failed\n", program);
  }
  return failedStatus;
}

}  // namespace tools
