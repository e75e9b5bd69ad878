#pragma once
// The framework's network utility: connectivity test, text GET, GET into a file and form POSTs.
// All operations are static; the component only gives them a home that survives scene changes.
// GetRequest, FileGetRequest and PostRequest block their caller until the transfer ends (up to
// 10 s, 300 s and the POST's time-out): call them from worker threads, never from a frame.
// IsConnected, StopDownload and PostRequestAsync may be called from the main thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/device.h"
#include "engine/core/event.h"
#include "engine/core/routine.h"

namespace framework {

struct UrlParam {
  std::string name;
  std::string value;
};

// A request that failed in a way the caller has to handle (FileGetRequest and the POSTs).
class VeltoNetworkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class VeltoNetwork : public engine::Component {
 public:
  static constexpr const char* kUserAgent = "User-Agent=Mozilla/5.0 Firefox/1.0.7";
  // Milliseconds; tests shorten them.
  static inline std::atomic<long> textTimeoutMs{10000};
  static inline std::atomic<long> fileTimeoutMs{300000};
  static constexpr std::size_t kBlockBytes = 262144;
  // The longest answer GetRequest and the POSTs keep in memory, and the largest file
  // FileGetRequest writes; a longer body fails the request.
  static constexpr std::uint64_t kMaxTextBytes = 8u << 20;
  static inline std::atomic<std::uint64_t> maxFileBytes{2ull << 30};

  void Awake() override;
  void OnDestroy() override;

  // True when the device reports a network other than loopback.
  static bool IsConnected();
  // Tests replace the device's answer; an empty function restores it.
  static void SetReachabilityForTests(std::function<engine::NetworkReachability()> reachability);

  // The body as text, or empty text after an HTTP failure (no answer, error status, a redirect,
  // time-out), which also raises ErrorWebDownload on the calling thread.
  static std::string GetRequest(const std::string& url, const std::string& urlParams);
  // Downloads into a temporary file beside the destination and renames it into place only after
  // a 2xx status and a complete body. "Downloaded file : " + path, or empty text when stopped;
  // every other failure throws VeltoNetworkError and leaves no file (an existing destination
  // stays untouched).
  static std::string FileGetRequest(const std::string& url, const std::string& urlParams,
                                    const std::string& filePathToDownload);
  // Any thread: aborts the running file download within a fraction of a second, even while the
  // server sends nothing.
  static void StopDownload();
  static bool stopDownload();

  // The form fields in list order; returns the response text and stores it in postRequestResult.
  // Throws VeltoNetworkError when no 2xx answer arrives.
  static std::string PostRequest(const std::string& url, const std::vector<UrlParam>& urlParams);
  // The same through the frame-polled fetch: a routine for StartCoroutine. A failure is logged and
  // leaves postRequestResult as it was.
  static engine::Routine PostRequestAsync(std::string url, std::vector<UrlParam> urlParams);
  static std::string postRequestResult();

  static engine::Event<> ErrorWebDownload;
  static VeltoNetwork* Instance() { return instance_; }

 private:
  static std::atomic<bool> stopDownload_;
  static std::mutex resultMutex_;
  static std::string postRequestResult_;
  static VeltoNetwork* instance_;
};

}  // namespace framework
