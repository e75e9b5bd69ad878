/*
 * Passes shared pointers through a locked queue to one thread, which swaps the whole queue out and
 * drops the references without holding the lock.
 */
#include "engine/core/background_releaser.h"

namespace engine {

BackgroundReleaser::BackgroundReleaser() : thread_([this] { Run(); }) {}

BackgroundReleaser::~BackgroundReleaser() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

BackgroundReleaser& BackgroundReleaser::Shared() {
  static BackgroundReleaser releaser;
  return releaser;
}

void BackgroundReleaser::Release(std::shared_ptr<const void> object) {
  if (!object) return;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(object));
  }
  wake_.notify_one();
}

void BackgroundReleaser::Run() {
  std::vector<std::shared_ptr<const void>> batch;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    batch.swap(queue_);
    // Read under the lock. Objects queued while the batch was being dropped get another round, as
    // the thread ends only when the queue is empty too.
    const bool last = stopping_;
    lock.unlock();
    batch.clear();  // the destructors run here, outside the lock
    lock.lock();
    if (last && queue_.empty()) return;
  }
}

}  // namespace engine
