#include "engine/core/frame_pacer.h"

#include <algorithm>

namespace engine {

void FramePacer::SetRefreshRate(double hz) { period_ = 1.0 / (hz > 0 ? hz : kDefaultRefreshRate); }

void FramePacer::NoteDrawn(double now) {
  // On time, the slots keep their spacing; a frame drawn late starts them again from itself, and
  // one drawn early (a screenshot) pushes the next at most a period away.
  const double slot = nextDraw_ + period_;
  nextDraw_ = slot < now + period_ / 2 ? now + period_ : std::min(slot, now + period_);
}

double FramePacer::WaitSeconds(double frameStart, double now, FrameOutcome outcome, int capFramesPerSecond) const {
  const int cap = std::max(1, capFramesPerSecond);
  double wake = frameStart + 1.0 / (outcome == FrameOutcome::Unchanged ? std::min(cap, kIdleFramesPerSecond) : cap);
  if (outcome == FrameOutcome::Deferred) wake = std::min(wake, nextDraw_);
  return std::max(0.0, wake - now);
}

}  // namespace engine
