#pragma once
// One HTTP request as WebFetch and HttpClient send it.
#include <atomic>
#include <cstdint>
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
  static constexpr long kDefaultConnectTimeoutMs = 15000;
  static constexpr long kDefaultStallSeconds = 30;
  // A transfer slower than this for the stall limit has stalled: a trickle counts as silence.
  static constexpr long kStallBytesPerSecond = 64;
  static constexpr std::uint64_t kDefaultMaxBodyBytes = 256u << 20;

  // Milliseconds; a connect time-out of 0 takes kDefaultConnectTimeoutMs, a whole-request
  // time-out of 0 sets no limit (the stall limit still ends a transfer that stops moving).
  long connectTimeoutMs = 0;
  long timeoutMs = 0;
  // Seconds below kStallBytesPerSecond that end the transfer; 0 takes DefaultStallSeconds().
  long stallSeconds = 0;
  // The longest body accepted, in memory or streamed; a longer one (announced or arriving) ends
  // the transfer with an error. 0 sets no cap: only for streamed bodies the caller bounds itself.
  std::uint64_t maxBodyBytes = kDefaultMaxBodyBytes;
  // When set, storing true (any thread) ends the transfer within about a tenth of a second, even
  // while nothing arrives, with the error "Request aborted". It must outlive the request.
  const std::atomic<bool>* cancel = nullptr;
  // Certificate authorities (PEM file) trusted instead of the system's; certificates and host
  // names are always verified.
  std::string caBundlePath;
  // Straight to the host, never through a proxy named by http_proxy and the like.
  bool noProxy = false;

  // The stall limit of requests that set none: kDefaultStallSeconds unless the program chose
  // another (a command-line option, tests). Any thread.
  static long DefaultStallSeconds();
  static void SetDefaultStallSeconds(long seconds);
};

}  // namespace engine
