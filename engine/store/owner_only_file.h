#pragma once
// Creates a database file readable and writable by its owner only (SQLite gives its -wal and -shm
// files the same mode) and narrows the mode of files left by earlier runs. Any thread.
#include <string>

namespace engine {

// False with the reason in `problem` when the path is not a regular file or cannot be created;
// `existed` tells whether there was a file before.
bool PrepareOwnerOnlyFile(const std::string& path, bool& existed, std::string& problem);

}  // namespace engine
