#pragma once
// Ping-pong echo fed from a mono send; the repeats are darkened and thinned as they fade.
#include <cstddef>
#include <vector>

#include "stereo_buffer.h"

namespace demo_packs {

class StereoDelay {
 public:
  StereoDelay(size_t delayFrames, float feedback, float dampHz);
  // Adds the echoes of `send` into `out` (same length), scaled by `wet`.
  void Process(const std::vector<float>& send, StereoBuffer& out, float wet);

 private:
  size_t delayFrames_;
  float feedback_;
  float dampHz_;
};

}  // namespace demo_packs
