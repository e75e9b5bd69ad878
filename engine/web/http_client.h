#pragma once
// Synchronous HTTP and HTTPS requests for worker threads and tools: the calling thread blocks
// until the response has been read or a time-out has passed. Redirects are reported, not
// followed (status 3xx with its Location header). Certificates and host names are always
// verified. With a cookie jar, received Set-Cookie headers are stored in it and matching cookies
// are sent, unless the request carries its own Cookie header. Any thread; one client may be
// shared between threads.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/web/cookie_jar.h"
#include "engine/web/http_request.h"
#include "engine/web/http_response.h"

namespace engine {

class HttpClient {
 public:
  explicit HttpClient(std::shared_ptr<CookieJar> cookies = nullptr);

  // Never throws: every failure comes back in HttpResponse::error.
  HttpResponse Send(const HttpRequest& request) const;
  HttpResponse Get(std::string url, std::vector<HttpField> headers = {}) const;
  HttpResponse PostForm(std::string url, std::vector<HttpField> form, std::vector<HttpField> headers = {}) const;
  // Like Send, but the body goes to `sink` block by block as it arrives (called on this thread;
  // the response's body stays empty). A sink that returns false stops the transfer, which then
  // reports libcurl's write failure.
  HttpResponse Download(const HttpRequest& request, const std::function<bool(std::string_view block)>& sink) const;

  // Applied to requests that leave their own at 0.
  long connectTimeoutMs = 0;
  long timeoutMs = 0;

  CookieJar* cookies() const { return cookies_.get(); }

 private:
  std::shared_ptr<CookieJar> cookies_;
};

}  // namespace engine
