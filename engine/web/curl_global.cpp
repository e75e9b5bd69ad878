#include "engine/web/curl_global.h"

#include <curl/curl.h>

#include <mutex>

#include "engine/core/log.h"

namespace engine {

void EnsureCurlGlobal() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Never cleaned up: worker threads may still hold handles while the process exits.
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) Log::Error("libcurl failed to initialise");
  });
}

}  // namespace engine
