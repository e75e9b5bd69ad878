#pragma once
// The self-loading browser: it starts at SearchRootPath(), its up entry leads to the parent
// folder, it lists files ending in "mp3" (not on macOS) or "wav" of at most 38,000,000 bytes,
// and a pick shows the loading overlay (the panel on child 5) and loads the file itself: the
// decoded clip goes on the voice of the scene node "Sound" and the browser closes. A file that
// cannot be fetched leaves the browser open with the overlay shown. Main thread; the load is a
// routine on this component.
#include <cstdint>
#include <string>

#include "engine/audio/sound_clip.h"
#include "engine/core/routine.h"
#include "media/file_browser.h"

namespace engine {
class Panel;
}

namespace media {

class UIOpenFileDialog : public FileBrowser {
 public:
  engine::SoundClipPtr NewClip;

  // Starts the asynchronous load of `path` (what a file entry does).
  void LoadAudioFile(const std::string& path);

 protected:
  std::string FirstFolder() override { return SearchRootPath(); }
  UpEntry UpEntryFor(const std::string& path) override;
  std::string RetryFolder(const std::string& path) override { return UpFolder(path); }
  bool Accepts(const std::string& path, std::uintmax_t size) const override;
  std::string FileIcon() const override { return "Music@4x"; }
  void ChooseFile(const std::string& path) override;
  void OnClosing() override;

 private:
  engine::Routine Load(std::string path);
  engine::Panel* Overlay() const;
  void SetOverlay(float alpha);
};

}  // namespace media
