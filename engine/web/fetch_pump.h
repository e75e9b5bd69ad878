#pragma once
// Internal to engine/web: the one libcurl multi handle behind every WebFetch. Poll() advances
// all network fetches without waiting on any socket; WebSystem calls it once per frame. Local
// files are read by libcurl on a worker thread (a large file would otherwise hold a frame for the
// whole read), and audio bodies may be decoded on one; Poll() takes their results back (on a
// fixed clock it waits for local reads and decodes, so such runs are repeatable). Main thread only.
#include <curl/curl.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_decoder.h"
#include "engine/web/curl_transfer.h"

namespace engine {

struct FetchState {
  std::unique_ptr<CurlTransfer> transfer;
  bool done = false;
  bool inMulti = false;
  // While set, a worker owns the transfer and its response; the main thread must not read them.
  bool transferOnWorker = false;
  bool cancelled = false;
  // Performs the transfer on a worker thread, whatever its address (streamed downloads).
  bool performOnWorker = false;
  // Optional work on the fetched body, run on a worker thread once the transfer has succeeded;
  // it returns the step that publishes its result, which then runs on the main thread in Poll().
  std::function<std::function<void(FetchState&)>(const std::string& body)> afterTransfer;

  // The body decoded as audio, by the worker or on first request (main thread).
  SoundClipPtr clip;
  AudioType clipType = AudioType::Unknown;
  bool clipDecoded = false;
  std::string clipError;

  bool responseReadable() const { return !transferOnWorker; }
};

class FetchPump {
 public:
  static FetchPump& Instance();

  // Starts the state's transfer (or marks the state done with its set-up error).
  void Start(const std::shared_ptr<FetchState>& state);
  // Stops a fetch that has not finished; it becomes done and cancelled.
  void Cancel(FetchState& state);
  void Poll();
  // Cancels every running fetch and waits for background work to end.
  void Shutdown();
  // Fetches started and not yet done (transfers and background decoding).
  size_t RunningCount() const;
  // Worker threads not yet taken back, cancelled fetches' included.
  size_t WorkerCount() const { return jobs_.size(); }

 private:
  struct Job;
  FetchPump() = default;
  void StartJob(const std::shared_ptr<FetchState>& state, bool performTransfer);
  enum class Wait { None, Local, All };
  // Takes back finished background work; waits for the kinds `wait` names.
  void CollectJobs(Wait wait);

  CURLM* multi_ = nullptr;
  std::vector<std::shared_ptr<FetchState>> inMulti_;
  std::vector<std::shared_ptr<Job>> jobs_;
};

}  // namespace engine
