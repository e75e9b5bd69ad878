/*
 * Decides which files are listed and turns a pick into a stored path, an event and a close.
 */
#include "media/ui_open_file_dialog_classic.h"

#include <exception>

#include "engine/core/log.h"

namespace media {

FileBrowser::UpEntry UIOpenFileDialogClassic::UpEntryFor(const std::string& path) {
  const std::string root = GetRootFolder();
  if (path == root) return {};
  return {root, "icon-up"};
}

bool UIOpenFileDialogClassic::Accepts(const std::string& path, std::uintmax_t size) const {
  const std::string ext = Extension(path);
  return (ext == ".wav" || ext == ".mp3") && size <= kMaxFileBytes;
}

void UIOpenFileDialogClassic::ChooseFile(const std::string& path) {
  filePath = path;
  // Handlers get no argument, so filePath must be set before they run. A standard exception from
  // one is logged, and the browser still closes.
  try {
    onFileSelected.Raise();
  } catch (const std::exception& e) {
    engine::Log::Exception(std::string("File browser: a file-selected handler failed: ") + e.what());
  }
  OnCancel();
}

}  // namespace media
