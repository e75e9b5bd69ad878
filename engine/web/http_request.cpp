/*
 * Holds the process-wide default stall limit in an atomic; setting zero or less restores the
 * built-in value.
 */
#include "engine/web/http_request.h"

namespace engine {
namespace {

std::atomic<long> defaultStallSeconds{HttpRequest::kDefaultStallSeconds};

}  // namespace

long HttpRequest::DefaultStallSeconds() { return defaultStallSeconds.load(); }

void HttpRequest::SetDefaultStallSeconds(long seconds) {
  defaultStallSeconds.store(seconds > 0 ? seconds : kDefaultStallSeconds);
}

}  // namespace engine
