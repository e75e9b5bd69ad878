/*
 * Sends blocking requests by building a separate CurlTransfer on the stack for each, so concurrent
 * calls share only the cookie jar and the default time-outs. Every public request method ends in
 * Download, which turns set-up failures and exceptions into a response with an error.
 */
#include "engine/web/http_client.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/web/curl_transfer.h"

namespace engine {

HttpClient::HttpClient(std::shared_ptr<CookieJar> cookies) : cookies_(std::move(cookies)) {}

HttpResponse HttpClient::Send(const HttpRequest& request) const { return Download(request, nullptr); }

HttpResponse HttpClient::Download(const HttpRequest& request,
                                  const std::function<bool(std::string_view block)>& sink) const {
  try {
    HttpRequest effective = request;
    // With a client limit of 5000, a request at 0 gets 5000 and one at 2000 keeps it; if both are
    // 0, CurlTransfer's defaults apply.
    if (effective.connectTimeoutMs <= 0) effective.connectTimeoutMs = connectTimeoutMs;
    if (effective.timeoutMs <= 0) effective.timeoutMs = timeoutMs;
    CurlTransfer transfer(effective, TransferPolicy{false, false, cookies_.get()});
    if (!transfer.setupError().empty()) {
      HttpResponse failed;
      failed.error = transfer.setupError();
      return failed;
    }
    if (sink) transfer.SetBodySink(sink);
    transfer.Perform();
    // response() returns a reference, so without the move the whole body would be copied.
    return std::move(transfer.response());
  } catch (const std::exception& e) {
    Log::Exception(std::string("HttpClient: ") + e.what());
    HttpResponse failed;
    failed.error = e.what();
    return failed;
  }
}

HttpResponse HttpClient::Get(std::string url, std::vector<HttpField> headers) const {
  HttpRequest request;
  request.url = std::move(url);
  request.headers = std::move(headers);
  return Send(request);
}

HttpResponse HttpClient::PostForm(std::string url, std::vector<HttpField> form, std::vector<HttpField> headers) const {
  HttpRequest request;
  request.method = "POST";
  request.url = std::move(url);
  request.form = std::move(form);
  request.headers = std::move(headers);
  return Send(request);
}

}  // namespace engine
