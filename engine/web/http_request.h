#pragma once
// One HTTP request as WebFetch and HttpClient send it.
#include <atomic>
#include <string>
#include <vector>

#include "engine/web/http_field.h"

namespace engine {

// One part of a multipart/form-data body: a text field, or a file when `fileName` or `filePath`
// is set (the bytes come from `filePath` when given, otherwise from `value`).
struct HttpFormPart {
  std::string name;
  std::string value;
  std::string filePath;
  std::string fileName;
  std::string contentType;
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<HttpField> headers;
  // The body, first non-empty of: `form` (application/x-www-form-urlencoded, list order),
  // `multipart` (multipart/form-data), `body` with `contentType`. A POST may have none.
  std::vector<HttpField> form;
  std::vector<HttpFormPart> multipart;
  std::string body;
  std::string contentType;
  // Milliseconds; 0 leaves libcurl's own limit (300 s to connect, no limit for the whole request).
  long connectTimeoutMs = 0;
  long timeoutMs = 0;
  // Certificate authorities (PEM file) trusted instead of the system's; certificates and host
  // names are always verified.
  std::string caBundlePath;
  // Straight to the host, never through a proxy named by http_proxy and the like.
  bool noProxy = false;
  // When set, the request ends soon after it turns true (libcurl looks at least once a second),
  // with CURLE_ABORTED_BY_CALLBACK. It must outlive the request.
  const std::atomic<bool>* cancel = nullptr;
};

}  // namespace engine
