#pragma once
// The data of a custom event or of custom data: text keys to text values, in the order the keys
// were first added (setting a key again replaces its value in place). A plain value type.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "engine/native/native_class.h"

namespace Omnistat {

class EventData {
 public:
  using Entry = std::pair<std::string, std::string>;

  EventData() = default;
  EventData(std::initializer_list<Entry> entries);

  void Set(std::string key, std::string value);
  bool Contains(std::string_view key) const;
  // Removes the `count` keys added first.
  void RemoveFirst(std::size_t count);

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  // The entries as the native side takes a hash map, in insertion order.
  const engine::NativeTextMap& Entries() const { return entries_; }

  // A JSON object in the JSON writer's form ({"a":"1", "b":"2"}), keys in insertion order.
  std::string ToJson() const;

  bool operator==(const EventData& other) const = default;

 private:
  engine::NativeTextMap entries_;
};

}  // namespace Omnistat
