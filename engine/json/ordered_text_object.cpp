/*
 * Writes the braces and separators itself and leaves quoting and escaping of each text to
 * JsonValue; entries with duplicate keys are all written.
 */
#include "engine/json/ordered_text_object.h"

#include "engine/json/json_value.h"

namespace engine {

std::string SerializeOrderedTextObject(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string out = "{";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i) out += ", ";
    out += JsonValue(entries[i].first).Serialize();
    out += ':';
    out += JsonValue(entries[i].second).Serialize();
  }
  out += '}';
  return out;
}

}  // namespace engine
