/*
 * Analyses one clip at a time on a background thread, looking in the cache first. Request leaves a
 * clip in a single slot and stops the running analysis, so only the newest request counts; Run
 * takes the clip, and Poll collects the finished result. Clips the thread is done with wait in a
 * list until Poll or the destructor releases them.
 */
#include "engine/analysis/analysis_worker.h"

#include "engine/analysis/analysis_cache.h"
#include "engine/analysis/content_key.h"
#include "engine/core/log.h"
#include "engine/core/thread_priority.h"

namespace engine {

AnalysisWorker::AnalysisWorker(std::string cachePath, AnalysisOptions options)
    : cachePath_(std::move(cachePath)),
      analyzer_(std::move(options)),
      thread_([this](std::stop_token stop) { Run(stop); }) {}

AnalysisWorker::~AnalysisWorker() {
  {
    // Run replaces running_ under this mutex, so stopping it needs the lock too.
    std::lock_guard lock(mutex_);
    running_.request_stop();
  }
  thread_.request_stop();
  thread_.join();
  // The clips go here, on the main thread.
  pending_.reset();
  retired_.clear();
}

uint64_t AnalysisWorker::Request(SoundClipPtr clip) {
  SoundClipPtr replaced;
  uint64_t request;
  {
    std::lock_guard lock(mutex_);
    running_.request_stop();
    request = ++latest_;
    replaced = std::exchange(pending_, std::move(clip));
    pendingRequest_ = request;
    ready_.reset();
  }
  wake_.notify_one();
  return request;
}

void AnalysisWorker::Cancel() {
  // Declared before the lock, so it is destroyed after the mutex is released.
  SoundClipPtr dropped;
  std::lock_guard lock(mutex_);
  running_.request_stop();
  ++latest_;
  dropped = std::move(pending_);
  ready_.reset();
}

std::optional<AnalysisWorker::Result> AnalysisWorker::Poll() {
  std::vector<SoundClipPtr> released;
  std::optional<Result> result;
  {
    std::lock_guard lock(mutex_);
    released.swap(retired_);
    result = std::exchange(ready_, std::nullopt);
  }
  return result;
}

void AnalysisWorker::Run(std::stop_token stop) {
  LowerThisThreadsPriority();
  AnalysisCache cache;
  bool cacheTried = false;
  while (true) {
    SoundClipPtr clip;
    uint64_t request = 0;
    std::stop_token cancel;
    {
      std::unique_lock lock(mutex_);
      if (!wake_.wait(lock, stop, [this] { return pending_ != nullptr; })) return;
      clip = std::move(pending_);
      request = pendingRequest_;
      running_ = std::stop_source();
      cancel = running_.get_token();
    }
    // Opened at most once, on the thread that uses it; after a failed open every lookup misses and
    // analysis continues.
    if (!cacheTried && !cachePath_.empty()) {
      cacheTried = true;
      cache.Open(cachePath_);
    }
    Result result;
    result.request = request;
    const std::string key = ContentKey(*clip);
    if (auto cached = cache.Find(key)) {
      result.analysis = std::move(*cached);
      result.fromCache = true;
    } else {
      result.analysis = analyzer_.Analyze(*clip, cancel);
      if (!cancel.stop_requested()) cache.Store(key, result.analysis);
    }
    std::lock_guard lock(mutex_);
    retired_.push_back(std::move(clip));
    // With request 1 running, a new Request makes latest_ 2, so the result of 1 is dropped here;
    // Cancel has the same effect.
    if (request == latest_ && !cancel.stop_requested()) ready_ = std::move(result);
  }
}

}  // namespace engine
