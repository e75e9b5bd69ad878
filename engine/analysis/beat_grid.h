#pragma once
// Where the beats of a track fall, in seconds of the track. A grid is a list of segments, each
// starting on a beat with its own beat period, so a track whose tempo drifts can be described
// later; today's analysis always produces one segment. Beats are numbered from the first beat of
// the first segment (beat 0); positions before it have negative beat numbers. Plain value type.
#include <cstddef>
#include <vector>

namespace engine {

struct BeatGridSegment {
  double startSeconds = 0.0;  // a beat
  double beatSeconds = 0.5;   // > 0
};

class BeatGrid {
 public:
  BeatGrid() = default;
  // A constant grid; null (empty) when the period is not positive.
  static BeatGrid Constant(double firstBeatSeconds, double bpm);
  // Segments in time order with positive periods; an empty list is an empty grid.
  explicit BeatGrid(std::vector<BeatGridSegment> segments);

  bool empty() const { return segments_.empty(); }
  const std::vector<BeatGridSegment>& segments() const { return segments_; }
  double firstBeatSeconds() const { return empty() ? 0.0 : segments_.front().startSeconds; }

  // The tempo at `seconds` in beats per minute; 0 for an empty grid.
  double BpmAt(double seconds) const;
  // The (fractional) beat number at `seconds`: 2.5 lies half way between beats 2 and 3.
  double BeatAt(double seconds) const;
  // The time of a (fractional) beat number; the inverse of BeatAt.
  double TimeOfBeat(double beat) const;
  // The beat nearest to `seconds`, in seconds.
  double NearestBeatSeconds(double seconds) const;

 private:
  // Index of the segment holding `seconds` (the first one for earlier times).
  std::size_t SegmentAt(double seconds) const;
  // The number of the first beat of each segment.
  double FirstBeatOf(std::size_t segment) const;

  std::vector<BeatGridSegment> segments_;
  std::vector<double> firstBeats_;
};

}  // namespace engine
