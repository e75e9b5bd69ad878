#pragma once
// Analyses one decoded track: its onset envelope at a reduced rate (the mono mix, decimated)
// gives the tempo and a constant beat grid, and all of its channels at the full rate give its
// integrated loudness. Any thread; reads the clip with SoundClip::GetData, so a clip that is
// playing may be analysed. Cancellable through `stop`; never throws.
#include <stop_token>
#include <string>

#include "engine/analysis/tempo_estimator.h"
#include "engine/analysis/track_analysis.h"

namespace engine {

class SoundClip;

struct AnalysisOptions {
  TempoRange range;
  // aubio's onset descriptor and its frame sizes at the analysis rate (chosen by the tempo
  // accuracy benchmark).
  std::string onsetMethod = "specflux";
  int windowFrames = 512;
  int hopFrames = 64;
  int analysisRate = 11025;  // the mono mix is decimated to about this rate
  // Only the first this many seconds decide the tempo; a longer file is a mix, not a track.
  double maxTempoSeconds = 900.0;
};

class TrackAnalyzer {
 public:
  explicit TrackAnalyzer(AnalysisOptions options = {}) : options_(std::move(options)) {}
  // A result without tempo carries the reason in `error` ("cancelled" once `stop` is requested).
  TrackAnalysis Analyze(const SoundClip& clip, std::stop_token stop = {}) const;

 private:
  AnalysisOptions options_;
};

}  // namespace engine
