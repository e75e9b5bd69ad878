#pragma once
// The browser the console opens: it starts at the file-system root, its up entry always leads
// straight back to the root, it lists ".mp3" and ".wav" files (exact, case-sensitive extension)
// of at most 38,000,000 bytes, and a pick only reports the path: `filePath` is set, the
// `onFileSelected` handlers run in the order they were added (while the browser still exists),
// and the browser closes. Main thread.
#include <cstdint>
#include <string>

#include "engine/core/event.h"
#include "media/file_browser.h"

namespace media {

class UIOpenFileDialogClassic : public FileBrowser {
 public:
  engine::Event<> onFileSelected;

  std::string GetPath() { return GetRootFolder(); }

 protected:
  std::string FirstFolder() override { return GetRootFolder(); }
  UpEntry UpEntryFor(const std::string& path) override;
  std::string RetryFolder(const std::string&) override { return GetRootFolder(); }
  bool Accepts(const std::string& path, std::uintmax_t size) const override;
  std::string FileIcon() const override { return "icon-file"; }
  void ChooseFile(const std::string& path) override;
};

}  // namespace media
