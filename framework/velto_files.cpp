/*
 * Replaces files by writing a temporary sibling and renaming it over the target, and deletes
 * single files with warnings rather than exceptions. Create reports failure by throwing, and
 * removes its temporary file first if writing or renaming failed. Both operations are static and
 * need no component; the component part only keeps one instance alive across scenes.
 */
#include "framework/velto_files.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>

#include "engine/core/node.h"
#include "framework/velto_logger.h"

namespace framework {
namespace {

namespace fs = std::filesystem;

const VeltoLogger& Logger() {
  static const auto logger = VeltoLogger::GetInstance("VeltoFiles: ");
  return *logger;
}

bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

}  // namespace

VeltoFiles* VeltoFiles::instance_ = nullptr;

void VeltoFiles::Awake() {
  // A second instance destroys its own node and never takes over instance_, so OnDestroy, which
  // compares with this, leaves the first one registered.
  if (instance_ && instance_ != this) {
    engine::Node::Destroy(&node());
    return;
  }
  instance_ = this;
  engine::Node::DontDestroyOnLoad(&node());
}

void VeltoFiles::OnDestroy() {
  if (instance_ == this) instance_ = nullptr;
}

void VeltoFiles::Create(const std::string& filePath, const std::string& fileName, const std::string& fileContent) {
  if (!IsPlainFileName(fileName)) throw VeltoFilesError("Refused file name \"" + fileName + "\"");
  const std::string fullPath = filePath + "/" + fileName;
  std::error_code ec;
  fs::create_directories(filePath, ec);
  if (ec) throw VeltoFilesError("Cannot create folder " + filePath + ": " + ec.message());
  static std::atomic<unsigned> counter{0};
  // Same folder as the target, so the rename stays within one file system; process id and counter
  // keep concurrent writers apart, as in ".a.txt.tmp-4711-0".
  const std::string temporary =
      filePath + "/." + fileName + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) throw VeltoFilesError("Cannot write " + fullPath);
  // Synced before the rename, so that the final name is not given to content still waiting in
  // buffers.
  const bool written = std::fwrite(fileContent.data(), 1, fileContent.size(), file) == fileContent.size() &&
                       std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed || (fs::rename(temporary, fullPath, ec), ec)) {
    fs::remove(temporary, ec);
    throw VeltoFilesError("Writing " + fullPath + " failed");
  }
  Logger().Log("Created file: " + fullPath);
}

void VeltoFiles::Delete(const std::string& path) {
  std::error_code ec;
  // Looks at a symbolic link itself, so a link to a folder is deleted as a link and its target
  // stays.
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
