#include "engine/web/fetch_pump.h"

#include <algorithm>
#include <atomic>
#include <exception>

#include "engine/core/log.h"
#include "engine/web/curl_global.h"

namespace engine {

struct FetchPump::Job {
  std::weak_ptr<FetchState> state;
  std::thread thread;
  std::atomic<bool> finished{false};
  std::function<void()> publish;  // written by the worker before `finished`
};

FetchPump& FetchPump::Instance() {
  // Never destroyed, so fetches that outlive static destruction stay harmless.
  static FetchPump* pump = new FetchPump;
  return *pump;
}

void FetchPump::Start(const std::shared_ptr<FetchState>& state) {
  CurlTransfer& transfer = *state->transfer;
  if (!transfer.setupError().empty()) {
    transfer.response().error = transfer.setupError();
    state->done = true;
    return;
  }
  EnsureCurlGlobal();
  if (!multi_) multi_ = curl_multi_init();
  if (!multi_ || curl_multi_add_handle(multi_, transfer.handle()) != CURLM_OK) {
    transfer.response().error = "libcurl could not start the transfer";
    state->done = true;
    return;
  }
  state->running = true;
  running_.push_back(state);
}

void FetchPump::Cancel(FetchState& state) {
  if (state.done) return;
  if (state.running) {
    curl_multi_remove_handle(multi_, state.transfer->handle());
    state.running = false;
    std::erase_if(running_, [&](const auto& s) { return s.get() == &state; });
  }
  // A background job still running for this fetch finds its state gone and publishes nothing.
  state.afterTransfer = nullptr;
  state.transfer->response().error = "Request aborted";
  state.done = true;
}

void FetchPump::Poll() {
  if (multi_ && !running_.empty()) {
    int stillRunning = 0;
    curl_multi_perform(multi_, &stillRunning);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      const auto it = std::find_if(running_.begin(), running_.end(),
                                   [&](const auto& s) { return s->transfer->handle() == msg->easy_handle; });
      const CURLcode code = msg->data.result;
      curl_multi_remove_handle(multi_, msg->easy_handle);
      if (it == running_.end()) continue;
      std::shared_ptr<FetchState> state = *it;
      running_.erase(it);
      state->running = false;
      Complete(state, code);
    }
  }
  CollectJobs(false);
}

void FetchPump::Complete(const std::shared_ptr<FetchState>& state, CURLcode code) {
  CurlTransfer& transfer = *state->transfer;
  transfer.Finish(code);
  if (!state->afterTransfer || !transfer.response().error.empty()) {
    state->done = true;
    return;
  }
  auto job = std::make_shared<Job>();
  job->state = state;
  auto work = std::move(state->afterTransfer);
  state->afterTransfer = nullptr;
  // The body is not touched on the main thread until the job has finished.
  const std::string* body = &transfer.response().body;
  try {
    job->thread = std::thread([job = job.get(), work = std::move(work), body, keep = state] {
      try {
        job->publish = work(*body);
      } catch (const std::exception& e) {
        Log::Exception(std::string("WebFetch: ") + e.what());
      }
      job->finished.store(true, std::memory_order_release);
    });
  } catch (const std::exception& e) {
    Log::Exception(std::string("WebFetch: no worker thread: ") + e.what());
    state->done = true;
    return;
  }
  jobs_.push_back(std::move(job));
}

void FetchPump::CollectJobs(bool wait) {
  for (auto it = jobs_.begin(); it != jobs_.end();) {
    Job& job = **it;
    if (!wait && !job.finished.load(std::memory_order_acquire)) {
      ++it;
      continue;
    }
    job.thread.join();
    if (auto state = job.state.lock(); state && !state->done) {
      if (job.publish) job.publish();
      state->done = true;
    }
    it = jobs_.erase(it);
  }
}

void FetchPump::Shutdown() {
  while (!running_.empty()) Cancel(*running_.front());
  CollectJobs(true);
}

}  // namespace engine
