#pragma once
// Takes analytics rows from any thread without touching the disk and stores them in batches on its
// own thread: a batch goes out when kBatchRows are waiting or kFlushInterval has passed. Before each
// batch (at least every kFlushInterval) it asks `consent`; without it the batch is dropped and the
// store is emptied once, so nothing is kept while the user has not agreed, and withdrawing forgets. The queue holds at
// most kMaxQueued rows (the oldest dropped, one warning) should the disk stall. Rows still queued are stored when the
// writer stops.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "native/analytics_row.h"
#include "native/analytics_store.h"
#include "native/worker_thread.h"

namespace native {

class AnalyticsWriter {
 public:
  static constexpr std::size_t kBatchRows = 512;
  static constexpr std::size_t kMaxQueued = 50000;
  static constexpr auto kFlushInterval = std::chrono::milliseconds(200);

  // `consent` is called on the writer thread.
  AnalyticsWriter(std::shared_ptr<AnalyticsStore> store, std::function<bool()> consent);
  ~AnalyticsWriter();
  AnalyticsWriter(const AnalyticsWriter&) = delete;
  AnalyticsWriter& operator=(const AnalyticsWriter&) = delete;

  void Start();
  // Stores what is queued and ends the thread.
  void Stop();

  // Any thread; never waits for the disk.
  void Enqueue(AnalyticsRow row);
  // Waits for a turn of the writer that starts after the call: every row enqueued before has been
  // stored or dropped, and consent has been looked at since.
  void Flush();

  std::uint64_t StoredRows() const;

 private:
  void Run();
  // The queue is handed over whole under the lock; its rows are moved into a batch outside it.
  void WriteBatch(std::deque<AnalyticsRow>& taken);

  std::shared_ptr<AnalyticsStore> store_;
  std::function<bool()> consent_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable written_;
  std::deque<AnalyticsRow> queue_;  // oldest first; dropping the oldest is O(1)
  std::uint64_t turnsStarted_ = 0;
  std::uint64_t turnsDone_ = 0;
  std::uint64_t stored_ = 0;
  bool stopping_ = false;
  bool flushWanted_ = false;
  bool warnedFull_ = false;
  bool forgotten_ = false;  // the store was emptied since consent was last seen; writer thread
  WorkerThread worker_;
};

}  // namespace native
