/*
 * Start hands Run to a fresh thread, and Run answers only through shared members: the two
 * counters, result_ under its mutex and running_. A library file that does not open still yields a
 * result, with stored false.
 */
#include "media/library/library_indexer.h"

#include <utility>

#include "engine/core/log.h"

namespace media {

LibraryIndexer::~LibraryIndexer() { Cancel(); }

bool LibraryIndexer::Start(const std::string& databasePath, std::vector<std::string> roots) {
  if (Running()) return false;
  // A scan that has ended leaves its thread joinable until someone joins it.
  if (worker_.joinable()) worker_.join();
  done_ = 0;
  total_ = 0;
  // Set before the thread exists, so a very short Run cannot have its false overwritten.
  running_.store(true, std::memory_order_release);
  worker_ = std::jthread(
      [this, databasePath, roots = std::move(roots)](std::stop_token stop) { Run(stop, databasePath, roots); });
  return true;
}

void LibraryIndexer::Cancel() {
  if (!worker_.joinable()) return;
  worker_.request_stop();
  worker_.join();
}

void LibraryIndexer::Wait() {
  if (worker_.joinable()) worker_.join();
}

std::optional<ScanResult> LibraryIndexer::TakeResult() {
  std::lock_guard lock(resultMutex_);
  return std::exchange(result_, std::nullopt);
}

void LibraryIndexer::Run(std::stop_token stop, const std::string& databasePath, const std::vector<std::string>& roots) {
  ScanResult result;
  LibraryDatabase db;
  if (db.Open(databasePath)) {
    LibraryScanner scanner(db);
    result = scanner.Scan(roots, stop, [this](std::int64_t done, std::int64_t total) {
      done_.store(done, std::memory_order_relaxed);
      total_.store(total, std::memory_order_relaxed);
    });
    engine::Log::Info("Music library: " + std::to_string(result.files) + " files, " + std::to_string(result.added) +
                      " added, " + std::to_string(result.updated) + " updated, " + std::to_string(result.removed) +
                      " removed" + (result.cancelled ? " (cancelled)" : ""));
  } else {
    result.stored = false;
  }
  {
    std::lock_guard lock(resultMutex_);
    result_ = result;
  }
  // Cleared after the result is stored: whoever sees Running() false can already take it.
  running_.store(false, std::memory_order_release);
}

}  // namespace media
