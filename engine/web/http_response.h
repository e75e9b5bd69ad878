#pragma once
// What came back for one HttpRequest.
#include <string>
#include <string_view>
#include <vector>

#include "engine/web/http_field.h"

namespace engine {

struct HttpResponse {
  long status = 0;                 // 0 when no response arrived
  std::string statusLine;          // "HTTP/1.1 302 Found", without the line break
  std::vector<HttpField> headers;  // of the last response, in arrival order
  std::string body;
  // Empty on success. A failed transfer gives libcurl's message ("Operation timed out after ...",
  // "Couldn't open file ..."); a status of 400 or more gives its status line ("HTTP/1.1 404 Not
  // Found") while status, headers and body stay filled in.
  std::string error;

  bool ok() const { return error.empty(); }
  // Every value of the header `name` (case ignored) joined with ", "; empty when absent.
  std::string Header(std::string_view name) const { return JoinedField(headers, name); }
};

}  // namespace engine
