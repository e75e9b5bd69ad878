#pragma once
// Recordings that already live in a file of their own (a recording journal) until they are
// saved: the writer then only moves the file to its final name. Each take keeps its file open
// and locked, so no other copy of the program takes it for an interrupted one; a take that is
// never saved nor discarded stays on disk and is recovered by the next start. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/sound_clip.h"

namespace media {

class RecordedTakes {
 public:
  struct Take {
    std::weak_ptr<engine::SoundClip> clip;
    std::string path;  // the journal file
    int fd = -1;       // open and locked
  };

  // `clip` holds the samples of the file `path` (open as `fd`, which the take now owns).
  static void Add(const engine::SoundClipPtr& clip, std::string path, int fd);
  // The take of `clip`, or null.
  static const Take* Find(const engine::SoundClip* clip);
  // The file was saved under its final name (or copied there and removed): forget it.
  static void Saved(const engine::SoundClip* clip);
  // The user let the take go: its file goes too.
  static void Discard(const engine::SoundClip* clip);
  // Takes not yet saved whose clips still exist, oldest first.
  static std::vector<engine::SoundClipPtr> Unsaved();
  // Closes every take's file; the files stay for the next start (for tests and the exit).
  static void Clear();
};

}  // namespace media
