#pragma once
// An asynchronous fetch of an http, https or local file address ("file://" followed by the path
// as written, see local_file_address.h). It starts when constructed and advances once per frame
// through WebSystem; no frame waits on it. Redirects are followed (up to 32, http and https only).
// The request's limits hold (http_request.h): a connect time-out, a stall limit and a body cap, each
// ending the fetch with an error. Destroying a fetch cancels it. Main thread only.
//
//   WebFetch fetch("file://" + path);
//   co_await fetch;                        // or co_await Until([&] { return fetch.isDone(); })
//   if (!fetch.error().empty()) Log::Warning(fetch.error());
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_decoder.h"
#include "engine/core/routine.h"
#include "engine/web/http_request.h"
#include "engine/web/http_response.h"

namespace engine {

struct FetchState;

class WebFetch {
 public:
  // No request: done at once with the error "No request".
  WebFetch() = default;
  explicit WebFetch(std::string url);
  explicit WebFetch(const HttpRequest& request);
  // POST of form fields (application/x-www-form-urlencoded, in list order).
  static WebFetch Post(std::string url, std::vector<HttpField> form);
  // POST of a raw body.
  static WebFetch Post(std::string url, std::string body, std::string contentType);
  // A fetch whose body is decoded as `type` on a worker thread once it has arrived: isDone()
  // turns true when the clip is ready, and audioClip(type) then returns it at once.
  static WebFetch Audio(std::string url, AudioType type);
  static WebFetch Audio(const HttpRequest& request, AudioType type);

  // A fetch whose body streams into the file `path` (created or truncated, owner-only) on a worker
  // thread instead of memory, for http, https and file addresses alike; text() stays empty.
  // `onBlock` sees every block on the worker right after it is written. `afterFile` runs on the
  // worker once the whole body is written and the file closed, only when the transfer succeeded;
  // the fetch is done after it returned, so what it wrote is visible once isDone() is true. A file
  // that cannot be written ends the fetch with an error saying why ("no space left on the device
  // (path)"). The request's maxBodyBytes caps the file. The caller removes the file.
  static WebFetch ToFile(const HttpRequest& request, const std::string& path,
                         std::function<void(std::string_view)> onBlock = {}, std::function<void()> afterFile = {});

  ~WebFetch();
  WebFetch(WebFetch&& other) noexcept;
  WebFetch& operator=(WebFetch&& other) noexcept;
  WebFetch(const WebFetch&) = delete;
  WebFetch& operator=(const WebFetch&) = delete;

  bool isDone() const;
  // Empty while running and after success. Otherwise libcurl's message ("Couldn't open file
  // ...", "Operation timed out after ..."), the status line of an HTTP status of 400 or more
  // ("HTTP/1.1 404 Not Found"; the body is still readable), or "Request aborted".
  const std::string& error() const;
  // The body received so far (all of it once done; a local file shows nothing until done).
  const std::string& text() const;
  std::span<const unsigned char> bytes() const;
  long responseCode() const;                                // 0 before a response and for local files
  std::string responseHeader(std::string_view name) const;  // values joined with ", "
  const std::vector<HttpField>& responseHeaders() const;
  // Download progress 0..1: received / announced size while running (0 while unknown), 1 once done.
  double progress() const;
  // Body bytes received so far, known with or without an announced size. Any time.
  std::uint64_t bytesReceived() const;
  const std::string& url() const { return url_; }

  // The body decoded as audio, named after the address's file name without its extension; null
  // while running, after an error, or when the body does not decode (audioError() says why).
  // Decodes on this thread unless the fetch was made with Audio(). Every clip is whole in
  // memory: `streamed` is kept as the caller's wish but the clip exists only once the body has
  // arrived. Repeated calls with the same type give the same clip.
  SoundClipPtr audioClip(AudioType type, bool streamed = false);
  const std::string& audioError() const;

  // Stops a running fetch; it becomes done with the error "Request aborted".
  void Abort();

  // Ends the fetch here, as its destructor would, and hands over what it held (the body, the
  // decoded clip) so that a big body can be freed on another thread. The fetch is empty after it.
  std::shared_ptr<const void> TakeHeld();

  // Resumes the awaiting routine on the first frame the fetch is done.
  WaitAwaiter operator co_await() const;

 private:
  // Null while a worker still owns the response.
  const HttpResponse* readableResponse() const;

  std::string url_;
  std::shared_ptr<FetchState> state_;
};

}  // namespace engine
