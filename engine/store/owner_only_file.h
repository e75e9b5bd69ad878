#pragma once
// Creates a database file readable and writable by its owner only (SQLite gives its -wal and -shm
// files the same mode) and narrows the mode of files left by earlier runs. Any thread.
#include <string>

namespace engine {

// False with the reason in `problem` when the path is not a regular file or cannot be opened for
// writing; `existed` tells whether there was a file before, `readOnly` whether it exists and can
// still be read.
bool PrepareOwnerOnlyFile(const std::string& path, bool& existed, bool& readOnly, std::string& problem);

}  // namespace engine
