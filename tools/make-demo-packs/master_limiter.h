#pragma once
// Final mastering of a whole track: loudness trim, a look-ahead peak limiter and a hard guarantee
// that no sample exceeds the ceiling.
#include "stereo_buffer.h"

namespace demo_packs {

class MasterLimiter {
 public:
  // ceilingDb is the highest allowed sample peak (dBFS); targetRmsDb the loudness aimed for before limiting.
  MasterLimiter(float ceilingDb, float targetRmsDb) : ceilingDb_(ceilingDb), targetRmsDb_(targetRmsDb) {}
  void Process(StereoBuffer& buffer) const;

 private:
  float ceilingDb_;
  float targetRmsDb_;
};

}  // namespace demo_packs
