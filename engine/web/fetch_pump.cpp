/*
 * Runs fetches in the background and hands their results back on the main thread. Start puts
 * network transfers into one shared multi handle and gives local files and streamed downloads a
 * worker thread each. Poll advances the multi handle, finishes completed transfers, passes
 * successful bodies to a worker if there is follow-up work, then collects ended workers. A fetch
 * counts as over once its state is done, which workers never set themselves: they only raise their
 * job's finished flag.
 */
#include "engine/web/fetch_pump.h"

#include <algorithm>
#include <atomic>
#include <exception>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/web/curl_global.h"

namespace engine {

struct FetchPump::Job {
  // Weak, so a job doesn't keep a fetch its owner has dropped; the running thread holds its own
  // strong reference.
  std::weak_ptr<FetchState> state;
  std::thread thread;
  // Stored with release and loaded with acquire, so that `publish` is visible once this reads
  // true.
  std::atomic<bool> finished{false};
  std::function<void(FetchState&)> publish;  // written by the worker before `finished`
  bool local = false;                        // a local file or a decode: bounded work
};

FetchPump& FetchPump::Instance() {
  // Never destroyed, so fetches that outlive static destruction stay harmless.
  static FetchPump* pump = new FetchPump;
  return *pump;
}

void FetchPump::Start(const std::shared_ptr<FetchState>& state) {
  CurlTransfer& transfer = *state->transfer;
  // Comes before any use of the handle, which may be null after a failed set-up.
  if (!transfer.setupError().empty()) {
    transfer.response().error = transfer.setupError();
    state->done = true;
    return;
  }
  if (transfer.isLocalFile() || state->performOnWorker) {
    StartJob(state, true);
    return;
  }
  EnsureCurlGlobal();
  if (!multi_) multi_ = curl_multi_init();
  if (!multi_ || curl_multi_add_handle(multi_, transfer.handle()) != CURLM_OK) {
    transfer.response().error = "libcurl could not start the transfer";
    state->done = true;
    return;
  }
  state->inMulti = true;
  // This reference keeps the transfer alive for as long as the multi handle uses it.
  inMulti_.push_back(state);
}

void FetchPump::Cancel(FetchState& state) {
  // A fetch that has already ended keeps its result and is not marked cancelled.
  if (state.done) return;
  if (state.inMulti) {
    curl_multi_remove_handle(multi_, state.transfer->handle());
    state.inMulti = false;
    std::erase_if(inMulti_, [&](const auto& s) { return s.get() == &state; });
  }
  // A worker still reading stops at its next block; one still decoding publishes nothing.
  if (state.transferOnWorker) state.transfer->RequestAbort();
  state.afterTransfer = nullptr;
  state.cancelled = true;
  state.done = true;
}

void FetchPump::Poll() {
  if (multi_ && !inMulti_.empty()) {
    int stillRunning = 0;
    curl_multi_perform(multi_, &stillRunning);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      // Result and handle are copied first because the message is no longer valid once the handle
      // is removed.
      const CURLcode code = msg->data.result;
      CURL* easy = msg->easy_handle;
      curl_multi_remove_handle(multi_, easy);
      const auto it =
          std::find_if(inMulti_.begin(), inMulti_.end(), [&](const auto& s) { return s->transfer->handle() == easy; });
      if (it == inMulti_.end()) continue;
      // Keeps the state alive after its entry is erased, even if the caller has dropped the fetch.
      std::shared_ptr<FetchState> state = *it;
      inMulti_.erase(it);
      state->inMulti = false;
      state->transfer->Finish(code);
      if (state->afterTransfer && state->transfer->response().ok())
        StartJob(state, false);
      else
        state->done = true;
    }
  }
  // A run on a fixed clock is repeatable only if local reads and decodes end in a known frame:
  // there they finish before the frame goes on, however fast frames are.
  const Engine* engine = Engine::Instance();
  CollectJobs(engine && engine->Options().fixedFrameSeconds ? Wait::Local : Wait::None);
}

void FetchPump::StartJob(const std::shared_ptr<FetchState>& state, bool performTransfer) {
  auto job = std::make_shared<Job>();
  job->state = state;
  // A streamed network download is not local, so a fixed clock never waits for it.
  job->local = !performTransfer || state->transfer->isLocalFile();
  // Set before the thread starts, so the main thread already knows to leave the response alone.
  state->transferOnWorker = performTransfer;
  auto work = std::move(state->afterTransfer);
  state->afterTransfer = nullptr;
  CurlTransfer* transfer = state->transfer.get();
  try {
    // `keep` holds the transfer alive for the worker even if the fetch is dropped meanwhile.
    job->thread = std::thread([job = job.get(), work = std::move(work), transfer, performTransfer, keep = state] {
      try {
        if (performTransfer) transfer->Perform();
        if (work && transfer->response().ok()) job->publish = work(transfer->response().body);
      } catch (const std::exception& e) {
        // An exception leaving the thread would end the program. Caught here, it leaves `publish`
        // empty and the job still counts as finished.
        Log::Exception(std::string("WebFetch: ") + e.what());
      }
      job->finished.store(true, std::memory_order_release);
    });
  } catch (const std::exception& e) {
    Log::Exception(std::string("WebFetch: no worker thread: ") + e.what());
    state->transferOnWorker = false;
    // If only the follow-up work is lost, the response is already complete and gets no error.
    if (performTransfer) transfer->response().error = "No worker thread for the transfer";
    state->done = true;
    return;
  }
  jobs_.push_back(std::move(job));
}

void FetchPump::CollectJobs(Wait wait) {
  for (auto it = jobs_.begin(); it != jobs_.end();) {
    Job& job = **it;
    const bool waitForIt = wait == Wait::All || (wait == Wait::Local && job.local);
    if (!waitForIt && !job.finished.load(std::memory_order_acquire)) {
      ++it;
      continue;
    }
    // Returns at once for a finished job and otherwise blocks; either way the worker's writes are
    // visible afterwards.
    job.thread.join();
    if (auto state = job.state.lock()) {
      state->transferOnWorker = false;
      // Already done here means cancelled, so the late result is dropped.
      if (!state->done) {
        // The step must not start another job: adding to jobs_ would invalidate the iterator.
        if (job.publish) job.publish(*state);
        state->done = true;
      }
    }
    it = jobs_.erase(it);
  }
}

void FetchPump::Shutdown() {
  while (!inMulti_.empty()) Cancel(*inMulti_.front());
  // Each worker is told to stop before the first is joined, so their waits overlap.
  for (auto& job : jobs_)
    if (auto state = job->state.lock()) Cancel(*state);
  CollectJobs(Wait::All);
}

size_t FetchPump::RunningCount() const {
  size_t count = inMulti_.size();
  // A fetch leaves inMulti_ before it gets a job, so none is counted twice.
  for (const auto& job : jobs_)
    if (auto state = job->state.lock(); state && !state->done) ++count;
  return count;
}

}  // namespace engine
