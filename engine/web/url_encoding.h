#pragma once
// Percent-encoding of URL parts and form bodies (RFC 3986). Pure functions, any thread.
#include <string>
#include <string_view>
#include <vector>

#include "engine/web/http_field.h"

namespace engine {

// Escapes every byte outside A-Z a-z 0-9 - . _ ~ as %XX; `keep` lists extra bytes left as they are.
std::string UrlEncode(std::string_view text, std::string_view keep = {});
// Decodes %XX escapes; a '%' not followed by two hex digits stays as it is; '+' stays '+'.
std::string UrlDecode(std::string_view text);
// "name=value&name=value" in list order, names and values escaped.
std::string FormEncode(const std::vector<HttpField>& fields);

}  // namespace engine
