#include "engine/web/web_fetch.h"

#include "engine/web/fetch_pump.h"

namespace engine {

namespace {

const std::string kNoRequest = "No request";
const std::string kEmpty;
const std::vector<HttpField> kNoHeaders;

}  // namespace

WebFetch::WebFetch(std::string url)
    : WebFetch([&] {
        HttpRequest request;
        request.url = std::move(url);
        return request;
      }()) {}

WebFetch::WebFetch(HttpRequest request) : url_(request.url), state_(std::make_shared<FetchState>()) {
  state_->transfer = std::make_unique<CurlTransfer>(request, TransferPolicy{true, true, nullptr});
  FetchPump::Instance().Start(state_);
}

WebFetch WebFetch::Post(std::string url, std::vector<HttpField> form) {
  HttpRequest request;
  request.method = "POST";
  request.url = std::move(url);
  request.form = std::move(form);
  return WebFetch(std::move(request));
}

WebFetch WebFetch::Post(std::string url, std::string body, std::string contentType) {
  HttpRequest request;
  request.method = "POST";
  request.url = std::move(url);
  request.body = std::move(body);
  request.contentType = std::move(contentType);
  return WebFetch(std::move(request));
}

WebFetch::~WebFetch() {
  if (state_) FetchPump::Instance().Cancel(*state_);
}

WebFetch::WebFetch(WebFetch&& other) noexcept : url_(std::move(other.url_)), state_(std::move(other.state_)) {}

WebFetch& WebFetch::operator=(WebFetch&& other) noexcept {
  if (this != &other) {
    if (state_) FetchPump::Instance().Cancel(*state_);
    url_ = std::move(other.url_);
    state_ = std::move(other.state_);
  }
  return *this;
}

bool WebFetch::isDone() const { return !state_ || state_->done; }

const std::string& WebFetch::error() const {
  if (!state_) return kNoRequest;
  return state_->done ? state_->transfer->response().error : kEmpty;
}

const std::string& WebFetch::text() const { return state_ ? state_->transfer->response().body : kEmpty; }

std::span<const unsigned char> WebFetch::bytes() const {
  const std::string& body = text();
  return {reinterpret_cast<const unsigned char*>(body.data()), body.size()};
}

long WebFetch::responseCode() const { return state_ ? state_->transfer->response().status : 0; }

std::string WebFetch::responseHeader(std::string_view name) const {
  return state_ ? state_->transfer->response().Header(name) : std::string();
}

const std::vector<HttpField>& WebFetch::responseHeaders() const {
  return state_ ? state_->transfer->response().headers : kNoHeaders;
}

double WebFetch::progress() const {
  if (isDone()) return 1;
  return state_->transfer->progress();
}

void WebFetch::Abort() {
  if (state_) FetchPump::Instance().Cancel(*state_);
}

WaitAwaiter WebFetch::operator co_await() const {
  return Until([state = state_] { return !state || state->done; });
}

}  // namespace engine
