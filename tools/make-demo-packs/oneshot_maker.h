#pragma once
// The thirty pad samples: drums, stabs, vocal-like chops, sirens, scratches and effect sweeps.
// Lengths are multiples of a quarter second, so a held pad loops in time at 120 BPM.
#include <string>

#include "stereo_buffer.h"

namespace demo_packs {

class OneshotMaker {
 public:
  static int Count();
  // File stem, numbered so that file-name order is pad order: "01 Kick" … "30 Impact".
  static std::string Name(int index);
  // Peak-normalised sample, 0.25 to 2 s long.
  static StereoBuffer Render(int index);
};

}  // namespace demo_packs
