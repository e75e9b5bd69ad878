#pragma once
// Custom and timed events given before the plugin has started, kept in the order given until
// start-up replays them. Bounded: past kCapacity records the oldest is dropped, with one warning
// until the cache is next emptied. Main thread.
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "analytics/event_data.h"

namespace Omnistat {

struct CachedEvent {
  std::string name;
  std::optional<EventData> data;  // only when the event has data
  std::string timed;              // "start", "stop", or empty for a plain custom event
};

class EventCache {
 public:
  static constexpr std::size_t kCapacity = 1000;

  void Add(CachedEvent event);
  // Every record in the order added; the cache is empty afterwards.
  std::vector<CachedEvent> Take();
  std::size_t size() const { return records_.size(); }

 private:
  std::deque<CachedEvent> records_;
  bool warned_ = false;
};

}  // namespace Omnistat
