#pragma once
// One deck's track analysis off the main and audio threads: a thread of its own that looks the
// track up in the cache and otherwise analyses and stores it. A deck needs only its current track,
// so a new request cancels the one before it. The thread is owned here and joined on destruction.
//
// Threads: the constructor, Request, Cancel, Poll and the destructor belong to the main thread.
// Clips handed in are given back to the main thread to be released (Poll, the destructor).
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "engine/analysis/track_analysis.h"
#include "engine/analysis/track_analyzer.h"
#include "engine/audio/sound_clip.h"

namespace engine {

class AnalysisWorker {
 public:
  struct Result {
    uint64_t request = 0;
    TrackAnalysis analysis;
    bool fromCache = false;
  };

  // `cachePath` empty: no cache.
  explicit AnalysisWorker(std::string cachePath, AnalysisOptions options = {});
  ~AnalysisWorker();
  AnalysisWorker(const AnalysisWorker&) = delete;
  AnalysisWorker& operator=(const AnalysisWorker&) = delete;

  // Starts analysing `clip`, cancelling what was asked before; returns the request's number (> 0).
  uint64_t Request(SoundClipPtr clip);
  // Cancels the current request; its result never arrives.
  void Cancel();
  // The result of the latest request, once, when it is ready.
  std::optional<Result> Poll();

 private:
  void Run(std::stop_token stop);

  std::string cachePath_;
  TrackAnalyzer analyzer_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  uint64_t latest_ = 0;                // guarded; the request whose result is wanted
  SoundClipPtr pending_;               // guarded; waits for the thread
  uint64_t pendingRequest_ = 0;        // guarded
  std::stop_source running_;           // guarded; stops the analysis in progress
  std::optional<Result> ready_;        // guarded
  std::vector<SoundClipPtr> retired_;  // guarded; clips the thread is done with
  std::jthread thread_;                // last: started after everything it uses
};

}  // namespace engine
