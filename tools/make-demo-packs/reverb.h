#pragma once
// A small plate-like reverb (parallel combs into series all-passes, per channel) fed from a mono send.
#include <vector>

#include "stereo_buffer.h"

namespace demo_packs {

class Reverb {
 public:
  // size 0..1 sets the decay, damping 0..1 the darkening of the tail.
  Reverb(float size, float damping);
  // Adds the reverberation of `send` into `out` (same length), scaled by `wet`.
  void Process(const std::vector<float>& send, StereoBuffer& out, float wet);

 private:
  float feedback_;
  float damping_;
};

}  // namespace demo_packs
