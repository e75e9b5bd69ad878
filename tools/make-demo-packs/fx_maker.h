#pragma once
// Transition effects shared by the tracks and the pad samples: noise risers, downlifters, impacts.
#include <cstdint>

#include "stereo_buffer.h"

namespace demo_packs {

class FxMaker {
 public:
  // Filtered noise and a climbing saw that swell over `seconds`, peaking at the end.
  static StereoBuffer Riser(float seconds, uint64_t seed);
  // Falling filtered noise that fades over `seconds`.
  static StereoBuffer Downlifter(float seconds, uint64_t seed);
  // A sub boom with a noise burst, for the first beat of a drop.
  static StereoBuffer Impact(float seconds, uint64_t seed);
  // Band-passed noise swept between two frequencies, shaped to swell and fade.
  static StereoBuffer Sweep(float seconds, float fromHz, float toHz, float resonance, uint64_t seed);
};

}  // namespace demo_packs
