#pragma once
// Messages from the main thread to the audio thread, one voice slot each. Clips travel inside
// the message; the audio thread hands every clip it lets go back to the main thread.
#include <variant>

#include "engine/audio/sound_clip.h"

namespace engine::audio_command {

struct SetClip {
  int voice;
  SoundClipPtr clip;
};
struct Play {
  int voice;
};
struct Pause {
  int voice;
};
struct UnPause {
  int voice;
};
struct Stop {
  int voice;
};
// Position in source frames.
struct Seek {
  int voice;
  double frame;
};
struct OneShot {
  int voice;
  SoundClipPtr clip;
  float volumeScale;
};
// A region in source frames that playback repeats: reaching `end` it goes back by exactly
// end - start. An end at or before the start ends the region.
struct SetLoopRegion {
  int voice;
  double start;
  double end;
};
// The slot's owner is gone: drop its clip and one-shots and reset the slot.
struct Release {
  int voice;
};

}  // namespace engine::audio_command

namespace engine {

using AudioCommand = std::variant<std::monostate, audio_command::SetClip, audio_command::Play, audio_command::Pause,
                                  audio_command::UnPause, audio_command::Stop, audio_command::Seek,
                                  audio_command::OneShot, audio_command::SetLoopRegion, audio_command::Release>;

}  // namespace engine
