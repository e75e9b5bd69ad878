#pragma once
// Soft-clipping distortion: the drive rises with the amount (up to about 31 times) and the
// clipped signal is scaled back so a -12 dBFS tone keeps roughly its level; the amount also
// blends dry to distorted. 0 is the dry signal exactly. Audio thread only.
#include "engine/audio/smoothed_value.h"

namespace engine {

class Distortion {
 public:
  // audio thread: in place on planar channels.
  void Process(float* left, float* right, int frames, SmoothedValue::Ramp amount) noexcept;
};

}  // namespace engine
