/*
 * Finds header and form fields by name, ignoring letter case.
 */
#include "engine/web/http_field.h"

#include <algorithm>
#include <cctype>

namespace engine {

bool SameFieldName(std::string_view a, std::string_view b) {
  // The size check must come first, as std::equal reads a.size() characters from b. The casts keep
  // negative chars out of tolower.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string JoinedField(const std::vector<HttpField>& fields, std::string_view name) {
  std::string joined;
  // A flag, because joined.empty() would lose an empty first value: "" and "x" give ", x".
  bool first = true;
  for (const auto& f : fields) {
    if (!SameFieldName(f.name, name)) continue;
    if (!first) joined += ", ";
    joined += f.value;
    first = false;
  }
  return joined;
}

bool HasField(const std::vector<HttpField>& fields, std::string_view name) {
  return std::any_of(fields.begin(), fields.end(), [&](const HttpField& f) { return SameFieldName(f.name, name); });
}

}  // namespace engine
