#pragma once
// Internal to engine/web: the one libcurl multi handle behind every WebFetch. Poll() advances
// all running fetches without waiting on any socket; WebSystem calls it once per frame. Main
// thread only (background work hands its results back through Poll()).
#include <curl/curl.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/web/curl_transfer.h"

namespace engine {

struct FetchState {
  std::unique_ptr<CurlTransfer> transfer;
  bool done = false;
  bool running = false;  // inside the multi handle
  // Optional work on the fetched body, run on a worker thread once the transfer has succeeded;
  // it returns the step that publishes its result, which then runs on the main thread in Poll().
  std::function<std::function<void()>(const std::string& body)> afterTransfer;
};

class FetchPump {
 public:
  static FetchPump& Instance();

  // Adds the state's transfer to the multi handle (or marks the state done with its set-up error).
  void Start(const std::shared_ptr<FetchState>& state);
  // Stops a fetch that has not finished; it becomes done with the error "Request aborted".
  void Cancel(FetchState& state);
  void Poll();
  // Cancels every running fetch and waits for background work to end.
  void Shutdown();
  size_t RunningCount() const { return running_.size(); }

 private:
  struct Job;
  FetchPump() = default;
  void Complete(const std::shared_ptr<FetchState>& state, CURLcode code);
  void CollectJobs(bool wait);

  CURLM* multi_ = nullptr;
  std::vector<std::shared_ptr<FetchState>> running_;
  std::vector<std::shared_ptr<Job>> jobs_;
};

}  // namespace engine
