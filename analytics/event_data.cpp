/*
 * Keeps key-value pairs in a flat list searched linearly, so insertion order survives and keys
 * stay unique.
 */
#include "analytics/event_data.h"

#include <algorithm>

#include "engine/json/ordered_text_object.h"

namespace Omnistat {

EventData::EventData(std::initializer_list<Entry> entries) {
  for (const auto& [key, value] : entries) Set(key, value);
}

// Setting a, b, then a again leaves a first with its new value.
void EventData::Set(std::string key, std::string value) {
  for (auto& entry : entries_) {
    if (entry.first == key) {
      entry.second = std::move(value);
      return;
    }
  }
  entries_.emplace_back(std::move(key), std::move(value));
}

bool EventData::Contains(std::string_view key) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
}

void EventData::RemoveFirst(std::size_t count) {
  // The count is clamped, so asking for 5 of 3 entries empties the list.
  entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(std::min(count, entries_.size())));
}

std::string EventData::ToJson() const { return engine::SerializeOrderedTextObject(entries_); }

}  // namespace Omnistat
