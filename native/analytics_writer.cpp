/*
 * Queues rows under a mutex and lets one worker thread swap the whole queue out and store it with
 * the lock released. Two running counts, rows enqueued and rows handled, tie callers to the
 * worker: Flush waits for the second to reach the value the first had when it began. With no
 * worker running, Flush stores on the calling thread.
 */
#include "native/analytics_writer.h"

#include "engine/core/log.h"

namespace native {

AnalyticsWriter::AnalyticsWriter(std::shared_ptr<AnalyticsStore> store, std::function<bool()> consent)
    : store_(std::move(store)), consent_(std::move(consent)) {}

AnalyticsWriter::~AnalyticsWriter() { Stop(); }

void AnalyticsWriter::Start() {
  std::lock_guard lock(mutex_);
  if (thread_.joinable()) return;
  stopping_ = false;
  thread_ = std::thread([this] { Run(); });
}

void AnalyticsWriter::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) return;
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void AnalyticsWriter::Enqueue(AnalyticsRow row) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    if (queue_.size() >= kMaxQueued) {
      queue_.erase(queue_.begin());
      // A dropped row counts as handled, or a Flush waiting for it might never reach its target.
      ++handled_;
      if (!warnedFull_) {
        warnedFull_ = true;
        engine::Log::Warning("AnalyticsWriter: the store falls behind; the oldest queued events are dropped");
      }
    }
    queue_.push_back(std::move(row));
    ++enqueued_;
    // Equal, not at least: the worker is notified as the 512th row arrives, not again for each
    // later one.
    wake = queue_.size() == kBatchRows;
  }
  if (wake) wake_.notify_one();
}

void AnalyticsWriter::Flush() {
  std::unique_lock lock(mutex_);
  const std::uint64_t target = enqueued_;
  if (!thread_.joinable()) {
    // No thread: store on the caller's thread.
    std::vector<AnalyticsRow> batch;
    batch.swap(queue_);
    lock.unlock();
    WriteBatch(batch);
    return;
  }
  flushWanted_ = true;
  wake_.notify_one();
  written_.wait(lock, [&] { return handled_ >= target; });
}

std::uint64_t AnalyticsWriter::StoredRows() const {
  std::lock_guard lock(mutex_);
  return stored_;
}

void AnalyticsWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait_for(lock, kFlushInterval, [&] { return stopping_ || flushWanted_ || queue_.size() >= kBatchRows; });
    flushWanted_ = false;
    std::vector<AnalyticsRow> batch;
    batch.swap(queue_);
    const bool stop = stopping_;
    lock.unlock();
    WriteBatch(batch);
    lock.lock();
    // Rows enqueued during the last write get another round, since stopping_ makes the next wait
    // return at once.
    if (stop && queue_.empty()) return;
  }
}

// Locks mutex_ itself, so callers must have released it. handled_ grows even when consent is
// missing or Append fails, which keeps Flush from hanging.
void AnalyticsWriter::WriteBatch(std::vector<AnalyticsRow>& batch) {
  if (!batch.empty() && consent_ && consent_()) {
    if (store_->Append(batch)) {
      std::lock_guard lock(mutex_);
      stored_ += batch.size();
    }
  }
  std::lock_guard lock(mutex_);
  handled_ += batch.size();
  written_.notify_all();
}

}  // namespace native
