#pragma once
// Internal to engine/web: one libcurl easy transfer built from an HttpRequest, collecting the
// response. WebFetch runs it in the shared multi handle, HttpClient and workers with Perform().
// One thread at a time; the callbacks run inside perform on the thread that drives the transfer.
#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/web/http_request.h"
#include "engine/web/http_response.h"

namespace engine {

class CookieJar;

struct TransferPolicy {
  bool followRedirects = false;  // up to 32, http and https only
  bool allowFiles = false;       // file addresses besides http and https
  CookieJar* cookies = nullptr;  // sends matching cookies, stores received ones
};

class CurlTransfer {
 public:
  CurlTransfer(const HttpRequest& request, const TransferPolicy& policy);
  ~CurlTransfer();
  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;

  CURL* handle() const { return easy_; }
  // Non-empty when the request could not be set up; the transfer must not be performed.
  const std::string& setupError() const { return setupError_; }
  // Runs the whole transfer on this thread, noticing a stop request within about 100 ms even
  // while nothing arrives, then calls Finish.
  void Perform();
  // Call once with the transfer's result; fills in status, error text and the cookie jar.
  void Finish(CURLcode code);

  HttpResponse& response() { return response_; }
  const HttpResponse& response() const { return response_; }
  // Download progress 0..1 while running; 0 while the size is unknown. Any thread.
  double progress() const;
  // Body bytes received so far. Any thread.
  std::uint64_t received() const { return static_cast<std::uint64_t>(downloaded_.load()); }
  bool isLocalFile() const { return !localPath_.empty(); }
  // Hands the body to `sink` block by block instead of keeping it; a sink that returns false
  // stops the transfer. Set before performing.
  void SetBodySink(std::function<bool(std::string_view)> sink) { bodySink_ = std::move(sink); }
  // Why the sink refused a block: the transfer's error instead of libcurl's write failure.
  void SetSinkFailure(std::string reason) { sinkFailure_ = std::move(reason); }
  // Makes a running transfer stop at its next progress check (CURLE_ABORTED_BY_CALLBACK). Any thread.
  void RequestAbort() { abort_.store(true); }
  bool abortRequested() const { return abort_.load() || (cancel_ && cancel_->load()); }

 private:
  static size_t OnBody(char* data, size_t size, size_t count, void* self);
  static size_t OnHeader(char* data, size_t size, size_t count, void* self);
  static int OnProgress(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t);
  bool Configure(const HttpRequest& request, const TransferPolicy& policy);
  // How much of the body may be reserved ahead from a size hint.
  std::uintmax_t ReserveLimit() const;
  bool AddMultipart(const HttpRequest& request);

  CURL* easy_ = nullptr;
  curl_slist* headerList_ = nullptr;
  curl_mime* mime_ = nullptr;
  std::string url_;
  std::string localPath_;    // for a local file: the path as written
  std::string encodedPath_;  // and as it appears in the URL handed to libcurl
  std::string postBody_;
  CookieJar* cookies_ = nullptr;
  char errorBuffer_[CURL_ERROR_SIZE] = {};
  std::string setupError_;
  std::function<bool(std::string_view)> bodySink_;
  std::uint64_t maxBodyBytes_ = 0;
  std::uint64_t bodyBytes_ = 0;
  bool overCap_ = false;
  std::string sinkFailure_;
  HttpResponse response_;
  std::atomic<curl_off_t> downloaded_{0};
  std::atomic<curl_off_t> downloadTotal_{0};
  std::atomic<bool> abort_{false};
  const std::atomic<bool>* cancel_ = nullptr;
};

}  // namespace engine
