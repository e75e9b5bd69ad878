#pragma once
// A damaged database file is never deleted: it is renamed to "<path>.corrupt-<local timestamp>"
// (with "-2", "-3" ... when that name is taken), together with its write-ahead log, which must
// never be replayed into the fresh store that replaces it. Any thread.
#include <string>

namespace engine {

// The new name, or empty with the reason in `problem`.
std::string MoveAside(const std::string& path, std::string& problem);

}  // namespace engine
