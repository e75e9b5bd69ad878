#pragma once
// Keeps the library up to date without holding up a frame: each scan runs on a worker thread that
// this object owns, with its own connection to the library file, and publishes its progress as
// atomics ("Indexing 12,345 of 40,000"). A scan can be cancelled; the destructor cancels the one
// that runs and joins the worker. Start, Cancel, Wait and TakeResult on one thread (the main
// thread); Running, Done and Total from any thread.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "media/library/library_scanner.h"

namespace media {

class LibraryIndexer {
 public:
  LibraryIndexer() = default;
  ~LibraryIndexer();
  LibraryIndexer(const LibraryIndexer&) = delete;
  LibraryIndexer& operator=(const LibraryIndexer&) = delete;

  // Begins a scan of `roots` into the library file at `databasePath`; false (nothing started)
  // while another scan runs.
  bool Start(const std::string& databasePath, std::vector<std::string> roots);
  void Cancel();
  // Blocks until the running scan (if any) has ended.
  void Wait();
  bool Running() const { return running_.load(std::memory_order_acquire); }
  std::int64_t Done() const { return done_.load(std::memory_order_relaxed); }
  std::int64_t Total() const { return total_.load(std::memory_order_relaxed); }
  // The result of the scan that ended last, once; nothing while none has ended since.
  std::optional<ScanResult> TakeResult();

 private:
  void Run(std::stop_token stop, const std::string& databasePath, const std::vector<std::string>& roots);

  std::jthread worker_;
  std::atomic<bool> running_{false};
  std::atomic<std::int64_t> done_{0}, total_{0};
  std::mutex resultMutex_;
  std::optional<ScanResult> result_;
};

}  // namespace media
