/*
 * Collects rows in a queue under mutex_ and writes them on a worker thread. Each turn of Run swaps
 * the whole queue out, releases the lock and leaves the consent check and the disk work to
 * WriteBatch, so Enqueue waits at most for a short critical section. Two turn counters let Flush
 * know when a turn begun after its call has finished.
 */
#include "native/analytics_writer.h"

#include <iterator>

#include "engine/core/log.h"

namespace native {

AnalyticsWriter::AnalyticsWriter(std::shared_ptr<AnalyticsStore> store, std::function<bool()> consent)
    : store_(std::move(store)), consent_(std::move(consent)) {}

AnalyticsWriter::~AnalyticsWriter() { Stop(); }

void AnalyticsWriter::Start() {
  worker_.Start(mutex_, stopping_, [this] { Run(); });
}

void AnalyticsWriter::Stop() { worker_.Stop(mutex_, stopping_, wake_); }

void AnalyticsWriter::Enqueue(AnalyticsRow row) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    if (queue_.size() >= kMaxQueued) {
      queue_.pop_front();
      if (!warnedFull_) {
        warnedFull_ = true;
        engine::Log::Warning("AnalyticsWriter: the store falls behind; the oldest queued events are dropped");
      }
    }
    queue_.push_back(std::move(row));
    // Equality gives one signal as the queue reaches the batch size; beyond that Run's own
    // condition already holds.
    wake = queue_.size() == kBatchRows;
  }
  if (wake) wake_.notify_one();
}

void AnalyticsWriter::Flush() {
  std::unique_lock lock(mutex_);
  if (!worker_.running()) {
    // No thread: store on the caller's thread.
    std::deque<AnalyticsRow> taken;
    taken.swap(queue_);
    lock.unlock();
    WriteBatch(taken);
    return;
  }
  // A turn that starts after this call takes every row queued so far and looks at consent anew.
  const std::uint64_t target = turnsStarted_ + 1;
  flushWanted_ = true;
  wake_.notify_one();
  written_.wait(lock, [&] { return turnsDone_ >= target; });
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
    std::deque<AnalyticsRow> taken;
    // An interval that passes with nothing queued still makes a turn, with an empty batch, so that
    // consent is checked.
    taken.swap(queue_);
    const std::uint64_t turn = ++turnsStarted_;
    const bool stop = stopping_;
    lock.unlock();
    WriteBatch(taken);
    lock.lock();
    turnsDone_ = turn;
    written_.notify_all();
    // Rows may have been queued while the last batch was written; they get another turn before the
    // thread ends.
    if (stop && queue_.empty()) return;
  }
}

void AnalyticsWriter::WriteBatch(std::deque<AnalyticsRow>& taken) {
  const bool given = consent_ && consent_();
  if (given) {
    // Arms the clearing again for the next time consent is withdrawn.
    forgotten_ = false;
  } else if (!forgotten_ && store_->IsOpen()) {
    // Without consent nothing stays: rows kept while it was given would otherwise be uploaded
    // should it be given again.
    const std::int64_t kept = store_->Count();
    // If clearing fails, forgotten_ stays false and the next turn tries again.
    if (store_->Clear()) {
      forgotten_ = true;
      if (kept > 0)
        engine::Log::Info("AnalyticsWriter: no consent; the " + std::to_string(kept) + " stored events are deleted");
    }
  }
  if (!given || taken.empty()) return;
  const std::vector<AnalyticsRow> batch(std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end()));
  if (store_->Append(batch)) {
    std::lock_guard lock(mutex_);
    stored_ += batch.size();
  }
}

}  // namespace native
