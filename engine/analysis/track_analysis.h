#pragma once
// What the analysis knows of one track: its tempo and beat grid, when it has a steady beat, and
// its integrated loudness (EBU R128), when it is not silent. Plain value type.
#include <cmath>
#include <string>

#include "engine/analysis/beat_grid.h"

namespace engine {

struct TrackAnalysis {
  double bpm = 0.0;   // 0: no tempo (silence, too short, no steady beat, undecodable)
  BeatGrid grid;      // empty exactly when bpm is 0
  double lufs = NAN;  // NaN: no loudness (silence or nothing decoded)
  std::string error;  // why there is no tempo, for the log and the command line; empty with a tempo

  bool hasTempo() const { return bpm > 0.0; }
  bool hasLoudness() const { return std::isfinite(lufs); }
};

}  // namespace engine
