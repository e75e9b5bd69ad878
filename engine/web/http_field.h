#pragma once
// A name and a value: a request or response header, or one field of a form.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct HttpField {
  std::string name;
  std::string value;
};

// ASCII case-insensitive comparison of two field names.
bool SameFieldName(std::string_view a, std::string_view b);
// Every value whose name equals `name` (ASCII case ignored), joined with ", "; empty when none.
std::string JoinedField(const std::vector<HttpField>& fields, std::string_view name);
bool HasField(const std::vector<HttpField>& fields, std::string_view name);

}  // namespace engine
