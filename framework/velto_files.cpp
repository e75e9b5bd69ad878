/*
 * Builds each file under a random name in the destination folder, flushes and closes it, then
 * renames it over the target, so the target is replaced in one step. Create reports failures by
 * throwing, while Delete only logs a warning and returns. The component part just claims and
 * releases the single instance pointer; neither operation depends on it.
 */
#include "framework/velto_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <random>
#include <string_view>

#include "engine/core/node.h"
#include "engine/core/single_instance.h"
#include "framework/velto_logger.h"

namespace framework {
namespace {

namespace fs = std::filesystem;

const VeltoLogger& Logger() {
  static const auto logger = VeltoLogger::GetInstance("VeltoFiles: ");
  return *logger;
}

// Create joins the folder and this name as text, so a name with a slash could land in another
// folder. A NUL would cut the path short where it is passed as a C string.
bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

std::string RandomSuffix() {
  // Create may run on several threads at once, and drawing a number changes the generator's state.
  static std::mutex mutex;
  static std::mt19937_64 random{std::random_device{}()};
  std::lock_guard lock(mutex);
  // 64 bits print as 16 hex digits, plus the terminating NUL.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(random()));
  return text;
}

}  // namespace

VeltoFiles* VeltoFiles::instance_ = nullptr;

void VeltoFiles::Awake() {
  if (!engine::ClaimSingleInstance(*this, instance_)) return;
}

void VeltoFiles::OnDestroy() {
  // A duplicate that lost the claim in Awake must not clear the pointer of the instance that holds
  // it.
  if (instance_ == this) instance_ = nullptr;
}

void VeltoFiles::Create(const std::string& filePath, const std::string& fileName, const std::string& fileContent) {
  if (!IsPlainFileName(fileName)) throw VeltoFilesError("Refused file name \"" + fileName + "\"");
  const std::string fullPath = filePath + "/" + fileName;
  std::error_code ec;
  fs::create_directories(filePath, ec);
  if (ec) throw VeltoFilesError("Cannot create folder " + filePath + ": " + ec.message());
  // A fresh file of our own under a name nobody can predict: a link or file planted beside the
  // destination is never written through, and never becomes the destination.
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    // Staying in the destination folder keeps the later rename within one directory, where it
    // replaces the target atomically.
    temporary = filePath + "/." + fileName + ".tmp-" + RandomSuffix();
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // Only a name that is already taken is worth another draw; any other error, such as a missing
    // permission, ends the loop at once.
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) throw VeltoFilesError("Cannot write " + fullPath);
  bool written = true;
  // One write may take fewer bytes than offered, so the rest is offered again. Empty content skips
  // the loop and gives an empty file.
  for (std::string_view rest = fileContent; written && !rest.empty();) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) rest.remove_prefix(static_cast<std::size_t>(n));
  }
  // Flushed before the rename, so that the new name does not come to stand for data that has not
  // reached the disk.
  written = written && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  // The rename runs only if writing and closing both succeeded, and the comma expression then
  // yields its error. On each failing path the temporary file is removed and the old target stays.
  if (!written || !closed || (fs::rename(temporary, fullPath, ec), ec)) {
    fs::remove(temporary, ec);
    throw VeltoFilesError("Writing " + fullPath + " failed");
  }
  Logger().Log("Created file: " + fullPath);
}

void VeltoFiles::Delete(const std::string& path) {
  std::error_code ec;
  // Looks at a link itself, not its target: a link to a folder is deleted as a link, and a
  // dangling one still counts as existing.
  const auto status = fs::symlink_status(path, ec);
  if (ec || !fs::exists(status)) {
    Logger().LogWarning(path + " not found!");
    return;
  }
  if (fs::is_directory(status)) {
    Logger().LogWarning(path + " is a folder; only files are deleted");
    return;
  }
  if (!fs::remove(path, ec) || ec) {
    Logger().LogWarning(path + " could not be deleted: " + ec.message());
    return;
  }
  Logger().Log(path + " deleted successfully!");
}

}  // namespace framework
