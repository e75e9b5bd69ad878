/*
 * Lists one folder, without descending, into subfolders and accepted files. A failure to open it
 * or to advance through it ends up as an error kind plus text in the result. With a batch
 * callback, entries leave in portions and the returned lists end empty; without one, they all stay
 * in the result.
 */
#include "media/folder_listing.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace media {
namespace {

namespace fs = std::filesystem;

bool IsAccessDenied(const std::error_code& ec) {
  return ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted;
}

}  // namespace

FolderListing FolderListing::Read(const std::string& folder, const Filter& accept, const Batch& batch,
                                  std::size_t batchEntries) {
  FolderListing out;
  auto fail = [&](const std::error_code& ec) {
    out.error = IsAccessDenied(ec) ? Error::AccessDenied : Error::Other;
    out.errorText = folder + ": " + ec.message();
  };
  std::error_code ec;
  fs::directory_iterator it(fs::path(folder), fs::directory_options::none, ec);
  if (ec) {
    fail(ec);
    return out;
  }
  std::size_t looked = 0;
  // Zero would divide by zero in the modulo below.
  batchEntries = std::max<std::size_t>(batchEntries, 1);
  const auto handOver = [&] {
    const bool goOn = batch(out.folders, out.files);
    // The callback may have moved the vectors' contents out; clearing makes them reusable and
    // prevents handing anything over twice.
    out.folders.clear();
    out.files.clear();
    return goOn;
  };
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    // Counts entries looked at, not kept, so a stop request is noticed even where the filter
    // refuses everything. With batchEntries 4, the fourth entry first sends what the earlier three
    // yielded.
    if (batch && ++looked % batchEntries == 0 && !handOver()) return out;
    const fs::directory_entry& entry = *it;
    // Kept apart from ec, so one unreadable entry is skipped without marking the whole listing
    // failed.
    std::error_code entryError;
    // Both follow symlinks; a link that cannot be resolved is neither.
    if (entry.is_directory(entryError)) {
      std::string name = entry.path().filename().string();
      if (!name.empty() && name[0] == '.') continue;
      out.folders.push_back({entry.path().string(), std::move(name)});
      continue;
    }
    if (!entry.is_regular_file(entryError)) continue;
    const std::uintmax_t size = entry.file_size(entryError);
    if (entryError) continue;  // gone since it was listed
    std::string path = entry.path().string();
    if (accept && !accept(path, size)) continue;
    out.files.push_back({std::move(path), entry.path().filename().string()});
  }
  // A failure part-way keeps what was read before it.
  if (ec) fail(ec);
  if (batch) handOver();
  return out;
}

}  // namespace media
