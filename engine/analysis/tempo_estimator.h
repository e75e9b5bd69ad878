#pragma once
// A constant tempo and beat phase from an onset envelope: the envelope's autocorrelation, read
// as a comb over four beats, picks the beat period within the DJ range (which settles the
// octave), the envelope folded at that period gives the phase, and a weighted line through the
// onsets found next to each predicted beat refines both over the whole track. Pure and
// deterministic; any thread.
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace engine {

struct TempoEstimate {
  double bpm = 0.0;
  double firstBeatSeconds = 0.0;  // the earliest beat at or after the start, in envelope time
  double strength = 0.0;          // 0 (no periodicity) ... 1 (a perfect pulse)
};

struct TempoRange {
  double minBpm = 70.0;
  double maxBpm = 180.0;
};

class TempoEstimator {
 public:
  // Below this the envelope holds no steady beat.
  static constexpr double kMinStrength = 0.12;
  // Fewer seconds of envelope than this give no tempo.
  static constexpr double kMinSeconds = 6.0;

  // `frameRate`: envelope values per second. Empty, with `error` set, for silence, a too short
  // envelope or no steady beat. `stop` is polled now and then; once it is requested the
  // estimate ends empty with error "cancelled".
  static std::optional<TempoEstimate> Estimate(const std::vector<float>& envelope, double frameRate,
                                               const TempoRange& range, std::string& error, std::stop_token stop = {});
};

}  // namespace engine
