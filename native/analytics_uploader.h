#pragma once
// Opt-in upload of the local analytics store. While the user has switched it on, given an address
// and agreed to analytics, a worker thread posts the oldest rows as JSON batches of at most
// kBatchRows to the address: a 2xx answer deletes the batch; any other 4xx except 408 and 429
// drops it with a warning (the server will never take it); anything else (no answer, 3xx, 5xx,
// 408, 429) keeps it and waits, from 1 s doubling up to 5 minutes. Only https addresses are used,
// and plain http to this machine (loopback), which never goes through a proxy. Addresses are
// logged without user info or query. Rows stay in the store until a server has taken them,
// so they survive restarts and outages. Each failed try is logged once. A batch carries an id that
// stays the same across retries and each event its stored id (see docs/analytics-upload.md).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/web/http_client.h"
#include "native/analytics_store.h"
#include "native/worker_thread.h"

namespace native {

struct UploadSettings {
  bool enabled = false;
  std::string url;
};

class AnalyticsUploader {
 public:
  static constexpr std::size_t kBatchRows = 200;

  enum class Outcome {
    Idle,     // switched off, no consent, a refused address, or nothing to send
    Sent,     // a batch was taken and deleted
    Dropped,  // a batch was refused for good and deleted
    Retry,    // no answer or a passing failure: try again later
  };

  // `settings` and `consent` are called on the worker thread.
  AnalyticsUploader(std::shared_ptr<AnalyticsStore> store, std::function<UploadSettings()> settings,
                    std::function<bool()> consent);
  ~AnalyticsUploader();
  AnalyticsUploader(const AnalyticsUploader&) = delete;
  AnalyticsUploader& operator=(const AnalyticsUploader&) = delete;

  // Set before Start. The first wait after a failure, its cap, and the pause when idle.
  std::chrono::milliseconds minBackoff{1000};
  std::chrono::milliseconds maxBackoff{300000};
  std::chrono::milliseconds idleWait{5000};
  // Short enough that quitting never waits long on a server that does not answer.
  long connectTimeoutMs = 5000;
  long timeoutMs = 15000;

  void Start();
  // Aborts the wait and a request in flight (within about a second) and ends the thread.
  void Stop();
  // Ends an idle pause early (new rows, changed settings); a back-off after a failure runs its course.
  void Wake();

  // One attempt on the calling thread.
  Outcome UploadOnce();

  static std::chrono::milliseconds NextBackoff(std::chrono::milliseconds current, std::chrono::milliseconds first,
                                               std::chrono::milliseconds cap);
  // https with a host, or http to 127.0.0.0/8, ::1 or localhost.
  static bool IsAllowedUrl(const std::string& url);
  // http or https to 127.0.0.0/8, ::1 or localhost: sent straight, never through a proxy.
  static bool IsLoopbackUrl(const std::string& url);
  // {"batch": BatchId(rows), "events": [RowJson...]}
  static std::string BatchJson(const std::vector<AnalyticsRow>& rows);
  // 16 hexadecimal digits, the same for the same rows (by session and stored id) in any run, so a
  // receiver can tell a retried batch from a new one. Also sent as the Idempotency-Key header.
  static std::string BatchId(const std::vector<AnalyticsRow>& rows);

 private:
  void Run();

  std::shared_ptr<AnalyticsStore> store_;
  std::function<UploadSettings()> settings_;
  std::function<bool()> consent_;
  engine::HttpClient http_;
  std::string refusedUrl_;           // warned about once
  std::atomic<bool> cancel_{false};  // set by Stop: the request in flight ends

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  bool woken_ = false;
  WorkerThread worker_;
};

}  // namespace native
