#pragma once
// One load-or-fetch of a content package (ContentCache::LoadFromCacheOrDownload). Served from the
// cache it is done at once; otherwise the package streams to a temporary file in the cache on a
// worker thread, is checked (length and CRC-32), synced, unpacked and renamed into place, and the
// cache's index is updated on the main thread when the fetch is next looked at once it finished.
// Destroying a running fetch cancels it and caches nothing. Main thread.
//
//   ContentFetch fetch = ContentCache::LoadFromCacheOrDownload(url, 3, crc);
//   co_await fetch;
//   if (auto package = fetch.package()) package->Mount(); else Log::Error(fetch.error());
#include <cstdint>
#include <memory>
#include <string>

#include "engine/content/content_package.h"
#include "engine/core/routine.h"

namespace engine {

struct ContentFetchState;

class ContentFetch {
 public:
  ContentFetch() = default;
  explicit ContentFetch(std::shared_ptr<ContentFetchState> state) : state_(std::move(state)) {}
  ~ContentFetch();
  ContentFetch(ContentFetch&&) noexcept = default;
  ContentFetch& operator=(ContentFetch&&) noexcept;
  ContentFetch(const ContentFetch&) = delete;
  ContentFetch& operator=(const ContentFetch&) = delete;

  bool isDone() const;
  // Empty while running and after success.
  const std::string& error() const;
  // 0..1 while the package arrives (0 while its size is unknown), 1 once done.
  double progress() const;
  // Package bytes received so far.
  std::uint64_t bytesReceived() const;
  // The package once done without an error; null otherwise.
  ContentPackagePtr package() const;
  // Whether the package came from the cache without any transfer.
  bool fromCache() const;

  WaitAwaiter operator co_await() const;

 private:
  std::shared_ptr<ContentFetchState> state_;
};

}  // namespace engine
