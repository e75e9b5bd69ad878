#pragma once
// The content cache: content packages fetched from an address (file, http or https), kept by
// address and version under one folder, $XDG_CACHE_HOME/twindeck (else ~/.cache/twindeck;
// --cache overrides). An index file lists what the cache holds; every package is unpacked in a
// folder named by a hash of its address and version, never by text from the network. Only a
// package that arrived whole and passed its checks is ever indexed, and storing a version of an
// address removes its other versions. The cache marks the folder it creates (CACHEDIR.TAG) and
// uses an unmarked folder only when it is empty: a folder that holds others' files is never
// written to or cleaned. It only ever deletes what its index lists and its own leftovers, inside
// its folder, and never follows a link out of it. Several processes may share one cache: an
// advisory lock (flock on ".lock") takes them in turn through the clean-up and the index, and
// the clean-up leaves the downloads of running processes alone. Leftovers of an interrupted fetch
// are removed when the cache is first used. Main thread.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/content/content_fetch.h"

namespace engine {

class ContentCache {
 public:
  // The largest package fetched when its size is not known beforehand.
  static constexpr std::uint64_t kMaxPackageBytes = 1ull << 30;

  static std::string DefaultRoot();
  static std::string Root();
  // Another cache folder (created owner-only when missing); the next use cleans its leftovers.
  static void SetRoot(std::string folder);

  // Whether the cache holds any version of `address`. False with `error` set when the index
  // cannot be read.
  static bool IsCached(const std::string& address, std::string* error = nullptr);
  static std::optional<int> CachedVersion(const std::string& address);
  // The cached package when it holds `version` (and `checksum`, unless that is 0), else fetches
  // it. A `checksum` of 0 skips the CRC-32 check; an `expectedSize` of 0 skips the length check.
  // The transfer ends with an error the moment the body passes `expectedSize` (else
  // kMaxPackageBytes), and its partial file is removed.
  static ContentFetch LoadFromCacheOrDownload(const std::string& address, int version, std::uint32_t checksum,
                                              std::uint64_t expectedSize = 0);
  // Removes every package and the index. False (logged) when something could not be removed.
  static bool ClearCache();

  // The folder name of a package: 16 hex digits of a 64-bit hash of address and version.
  static std::string EntryName(const std::string& address, int version);
};

}  // namespace engine
