#pragma once
// Test music with a known beat: a kick on every beat, a softer hat between beats, a held chord,
// and on the right channel a snare on beats 2 and 4 (so the channels differ).
#include "engine/audio/sound_clip.h"

namespace testing_support {

struct BeatSignal {
  double bpm = 120.0;
  double seconds = 12.0;
  double firstBeatSeconds = 0.25;  // the first kick; before it only the chord sounds
  int frequency = 44100;
};

engine::SoundClipPtr BeatClip(const BeatSignal& signal);
// Stereo white noise (no beat at all) and clicks at random times (onsets, but no steady beat).
engine::SoundClipPtr NoiseClip(double seconds, unsigned seed = 1);
engine::SoundClipPtr RandomClicksClip(double seconds, unsigned seed = 1);

}  // namespace testing_support
