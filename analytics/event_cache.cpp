/*
 * Holds early events in a bounded queue and hands them over in one go.
 */
#include "analytics/event_cache.h"

#include "analytics/omnistat_logger.h"

namespace Omnistat {

void EventCache::Add(CachedEvent event) {
  // Tested before the push, so size never exceeds kCapacity: the 1001st event pushes out the
  // first.
  if (records_.size() >= kCapacity) {
    records_.pop_front();
    if (!warned_) {
      Logger().LogWarning("more than " + std::to_string(kCapacity) + " events before start-up; the oldest are dropped");
      warned_ = true;
    }
  }
  records_.push_back(std::move(event));
}

std::vector<CachedEvent> EventCache::Take() {
  std::vector<CachedEvent> out(std::make_move_iterator(records_.begin()), std::make_move_iterator(records_.end()));
  records_.clear();
  warned_ = false;
  return out;
}

}  // namespace Omnistat
