/*
 * Converts between seconds and beat numbers over segments of constant tempo. The constructor
 * checks the list and fills firstBeats_ in step with segments_; each conversion then
 * binary-searches one of the two and works linearly within the segment found. On an empty grid the
 * conversions return 0.
 */
#include "engine/analysis/beat_grid.h"

#include <algorithm>
#include <cmath>

namespace engine {

BeatGrid BeatGrid::Constant(double firstBeatSeconds, double bpm) {
  if (!(bpm > 0.0) || !std::isfinite(bpm) || !std::isfinite(firstBeatSeconds)) return {};
  return BeatGrid({{firstBeatSeconds, 60.0 / bpm}});
}

BeatGrid::BeatGrid(std::vector<BeatGridSegment> segments) {
  // One bad period (NaN included) or a start not later than the one before leaves the whole grid
  // empty, as SegmentAt needs ascending starts.
  for (size_t i = 0; i < segments.size(); ++i)
    if (!(segments[i].beatSeconds > 0.0) || (i > 0 && segments[i].startSeconds <= segments[i - 1].startSeconds)) return;
  segments_ = std::move(segments);
  double beat = 0.0;
  for (size_t i = 0; i < segments_.size(); ++i) {
    firstBeats_.push_back(beat);
    // Rounded so that every segment starts on a whole beat: 10.1 s at 0.5 s per beat is 20.2, so
    // the next segment starts at beat 20.
    if (i + 1 < segments_.size())
      beat += std::round((segments_[i + 1].startSeconds - segments_[i].startSeconds) / segments_[i].beatSeconds);
  }
}

size_t BeatGrid::SegmentAt(double seconds) const {
  auto it = std::upper_bound(segments_.begin(), segments_.end(), seconds,
                             [](double t, const BeatGridSegment& s) { return t < s.startSeconds; });
  return it == segments_.begin() ? 0 : static_cast<size_t>(it - segments_.begin()) - 1;
}

double BeatGrid::FirstBeatOf(size_t segment) const { return firstBeats_[segment]; }

double BeatGrid::BpmAt(double seconds) const {
  return empty() ? 0.0 : 60.0 / segments_[SegmentAt(seconds)].beatSeconds;
}

double BeatGrid::BeatAt(double seconds) const {
  if (empty()) return 0.0;
  const size_t i = SegmentAt(seconds);
  return FirstBeatOf(i) + (seconds - segments_[i].startSeconds) / segments_[i].beatSeconds;
}

double BeatGrid::TimeOfBeat(double beat) const {
  if (empty()) return 0.0;
  // Beats before 0 fall to the first segment and extrapolate backwards from its start.
  auto it = std::upper_bound(firstBeats_.begin(), firstBeats_.end(), beat);
  const size_t i = it == firstBeats_.begin() ? 0 : static_cast<size_t>(it - firstBeats_.begin()) - 1;
  return segments_[i].startSeconds + (beat - firstBeats_[i]) * segments_[i].beatSeconds;
}

double BeatGrid::NearestBeatSeconds(double seconds) const { return TimeOfBeat(std::round(BeatAt(seconds))); }

}  // namespace engine
