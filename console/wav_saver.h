#pragma once
// The WAV writer as the save button drives it: writes `clip` to a file over the next frames.
// Main thread.
#include "engine/audio/sound_clip.h"

namespace console {

class WavSaver {
 public:
  virtual ~WavSaver() = default;
  virtual void Save(engine::SoundClipPtr clip) = 0;
};

}  // namespace console
