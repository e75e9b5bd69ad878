#pragma once
// One synchronous read of a folder for the file browser: its sub-folders and the files a
// filter accepts, each in the order the file system lists them. Folders whose name begins with
// "." are left out; so is anything that is neither a folder nor a regular file once symlinks are
// followed (a symlink loop, a dangling link, a device). Nothing is read recursively. Never throws.
// Any thread; the batches are taken on the reading thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace media {

struct ListedEntry {
  std::string path;  // the folder's path joined with `name`
  std::string name;
};

struct FolderListing {
  enum class Error { None, AccessDenied, Other };

  std::vector<ListedEntry> folders;
  std::vector<ListedEntry> files;
  Error error = Error::None;
  std::string errorText;  // the system's message, with the folder

  // `accept` sees each regular file's path and size in bytes.
  using Filter = std::function<bool(const std::string& path, std::uintmax_t size)>;
  // Takes the entries read since the last batch (it may move them out); false stops the read.
  using Batch = std::function<bool(std::vector<ListedEntry>& folders, std::vector<ListedEntry>& files)>;
  // With `batch`, the entries go to it as they are read, once every `batchEntries` entries of the
  // folder looked at (accepted or not) and with the rest at the end, instead of into the result.
  static FolderListing Read(const std::string& folder, const Filter& accept, const Batch& batch = {},
                            std::size_t batchEntries = 256);
};

}  // namespace media
