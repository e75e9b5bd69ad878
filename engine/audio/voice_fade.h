#pragma once
// The short ramps that keep a voice's own playback from clicking when it pauses, stops or
// resumes: a pause or a stop lets a copy of the voice's reader play on from the point where it
// was halted, fading linearly to silence, while the voice itself holds (or rewinds to) its exact
// position; a resume fades the playback back in. A clip replaced while it plays fades out the
// same way while the new clip fades in. Any other start from a stopped voice is not faded, so
// playback from a given position stays sample-exact. Audio thread only.
#include <algorithm>
#include <cmath>

#include "engine/audio/voice_resampler.h"

namespace engine {

struct VoiceFade {
  static constexpr double kSeconds = 0.005;

  static int Frames(int sampleRate) noexcept { return std::max(1, int(std::lround(kSeconds * sampleRate))); }

  // The voice's playback halts: `reader` (its state at the halt) plays on as the fading tail.
  void BeginOut(const VoiceResampler& reader, int sampleRate) noexcept {
    tail = reader;
    tailLeft = Frames(sampleRate);
    inLeft = 0;
  }
  void BeginIn(int sampleRate) noexcept { inLeft = Frames(sampleRate); }
  void Cancel() noexcept { tailLeft = inLeft = 0; }

  // Scales `frames` tail frames in place (gain falling to 0) and counts them off.
  void ScaleTail(float* left, float* right, int frames, int sampleRate) noexcept {
    const float length = float(Frames(sampleRate));
    for (int k = 0; k < frames; ++k) {
      const float g = std::max(0.0f, float(tailLeft - k - 1) / length);
      left[k] *= g;
      right[k] *= g;
    }
    tailLeft = std::max(0, tailLeft - frames);
  }
  // Scales the first frames of resumed playback in place (gain rising to 1) and counts them off.
  void ScaleIn(float* left, float* right, int frames, int sampleRate) noexcept {
    if (inLeft <= 0) return;
    const int length = Frames(sampleRate);
    for (int k = 0; k < frames && k < inLeft; ++k) {
      const float g = float(length - inLeft + k + 1) / float(length);
      left[k] *= g;
      right[k] *= g;
    }
    inLeft = std::max(0, inLeft - frames);
  }

  VoiceResampler tail;
  int tailLeft = 0;  // frames of the fade-out still to play
  int inLeft = 0;    // frames of the fade-in still to play
};

}  // namespace engine
