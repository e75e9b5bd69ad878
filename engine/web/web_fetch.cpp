/*
 * Wraps a request in a CurlTransfer inside a shared FetchState, starts it on FetchPump and answers
 * the accessors from that state. Audio and ToFile also set an afterTransfer step, which must be in
 * place before Start; it does the slow work and returns a function that publishes the result into
 * the state. Destruction, Abort, TakeHeld and move assignment all go through the pump's Cancel. A
 * null state, left by default construction or a move, reads as a finished fetch without a request.
 */
#include "engine/web/web_fetch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "engine/core/log.h"
#include "engine/web/fetch_pump.h"
#include "engine/web/local_file_address.h"
#include "engine/web/url_encoding.h"

namespace engine {

namespace {

// Accessors return references, so their fallback values need static lifetime.
const std::string kNoRequest = "No request";
const std::string kAborted = "Request aborted";
const std::string kEmpty;
const std::vector<HttpField> kNoHeaders;

// "file:///music/Set 1/intro.mp3" and "http://host/a/intro.mp3?x=1" both give "intro".
std::string ClipNameFor(const std::string& url) {
  std::string path;
  if (auto local = LocalFileAddress::PathOf(url)) {
    path = *local;
  } else {
    // The query is cut before decoding, so an escaped %3F stays part of the name instead of
    // starting a query.
    path = url.substr(0, url.find_first_of("?#"));
    const auto scheme = path.find("://");
    if (scheme != std::string::npos) {
      const auto slash = path.find('/', scheme + 3);
      path = slash == std::string::npos ? std::string() : UrlDecode(path.substr(slash));
    }
  }
  return std::filesystem::path(path).stem().string();
}

DecodedAudio Decode(const std::string& url, const std::string& body, AudioType type) {
  DecodedAudio decoded =
      DecodeAudio({reinterpret_cast<const unsigned char*>(body.data()), body.size()}, type, ClipNameFor(url));
  if (!decoded.clip) Log::Warning("WebFetch: " + url + " is not playable audio: " + decoded.error);
  return decoded;
}

// The reason of a failed file operation; thread-safe, unlike strerror.
std::string Reason(int error) { return std::error_code(error, std::generic_category()).message(); }

// The open file behind WebFetch::ToFile; written on the worker only.
struct FileSink {
  int fd = -1;
  std::string path;
  std::string error;
  ~FileSink() { Close(); }
  bool Write(std::string_view block) {
    while (!block.empty()) {
      // write() may take only part of a block, so the loop drops what was written and goes on; a
      // signal before any byte just repeats the call.
      const ssize_t n = ::write(fd, block.data(), block.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // A result of 0 sets no errno, so it is reported as a full device instead of looping
        // forever.
        const int cause = n < 0 ? errno : ENOSPC;
        error = cause == ENOSPC ? "no space left on the device (" + path + ")"
                                : "The download could not be written to " + path + ": " + Reason(cause);
        return false;
      }
      block.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  // May be called repeatedly: with the descriptor gone it just reports whether an error was
  // recorded, which lets the destructor call it again after afterTransfer.
  bool Close() {
    if (fd < 0) return error.empty();
    // close() can report a delayed write failure; an earlier write error is kept, being the first
    // cause.
    if (::close(fd) != 0 && error.empty()) {
      const int cause = errno;
      error = cause == ENOSPC ? "no space left on the device (" + path + ")"
                              : "The download could not be closed: " + Reason(cause);
    }
    // Cleared even when close() failed, since the number may already belong to another file.
    fd = -1;
    return error.empty();
  }
};

}  // namespace

WebFetch::WebFetch(std::string url)
    : WebFetch([&] {
        HttpRequest request;
        request.url = std::move(url);
        return request;
      }()) {}

WebFetch::WebFetch(const HttpRequest& request) : url_(request.url), state_(std::make_shared<FetchState>()) {
  state_->transfer = std::make_unique<CurlTransfer>(request, TransferPolicy{true, true, nullptr});
  FetchPump::Instance().Start(state_);
}

WebFetch WebFetch::Post(std::string url, std::vector<HttpField> form) {
  HttpRequest request;
  request.method = "POST";
  request.url = std::move(url);
  request.form = std::move(form);
  return WebFetch(request);
}

WebFetch WebFetch::Post(std::string url, std::string body, std::string contentType) {
  HttpRequest request;
  request.method = "POST";
  request.url = std::move(url);
  request.body = std::move(body);
  request.contentType = std::move(contentType);
  return WebFetch(request);
}

WebFetch WebFetch::Audio(std::string url, AudioType type) {
  HttpRequest request;
  request.url = std::move(url);
  return Audio(request, type);
}

WebFetch WebFetch::Audio(const HttpRequest& request, AudioType type) {
  WebFetch fetch;
  fetch.url_ = request.url;
  fetch.state_ = std::make_shared<FetchState>();
  fetch.state_->transfer = std::make_unique<CurlTransfer>(request, TransferPolicy{true, true, nullptr});
  // Two stages: the outer function decodes without touching the state, and the one it returns
  // moves the result in. The shared_ptr lets both copyable std::function objects hold the same
  // result.
  fetch.state_->afterTransfer = [type, url = request.url](const std::string& body) {
    auto decoded = std::make_shared<DecodedAudio>(Decode(url, body, type));
    return std::function<void(FetchState&)>([type, decoded](FetchState& state) {
      state.clip = std::move(decoded->clip);
      state.clipError = std::move(decoded->error);
      state.clipType = type;
      // Marks the clip as present, so audioClip with the same type returns it without decoding
      // again.
      state.clipDecoded = true;
    });
  };
  FetchPump::Instance().Start(fetch.state_);
  return fetch;
}

WebFetch WebFetch::ToFile(const HttpRequest& request, const std::string& path,
                          std::function<void(std::string_view)> onBlock, std::function<void()> afterFile) {
  WebFetch fetch;
  fetch.url_ = request.url;
  fetch.state_ = std::make_shared<FetchState>();
  fetch.state_->transfer = std::make_unique<CurlTransfer>(request, TransferPolicy{true, true, nullptr});
  auto sink = std::make_shared<FileSink>();
  sink->path = path;
  // O_NOFOLLOW refuses a path whose last component is a symbolic link, and O_CLOEXEC keeps the
  // descriptor out of programs the process executes.
  sink->fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (sink->fd < 0) {
    // The transfer never starts; the error goes into its response and the state is marked done, so
    // error() and isDone() work as for a fetch that failed later.
    fetch.state_->transfer->response().error = "The download file " + path + " cannot be created: " + Reason(errno);
    fetch.state_->done = true;
    return fetch;
  }
  // A raw pointer, because the callback is given to the transfer itself; capturing the owning
  // state there would make the two keep each other alive.
  CurlTransfer* transfer = fetch.state_->transfer.get();
  transfer->SetBodySink([sink, transfer, onBlock = std::move(onBlock)](std::string_view block) {
    // Written first, so onBlock sees only blocks that are completely in the file. Returning false
    // refuses the block, with the sink's reason recorded on the transfer.
    if (!sink->Write(block)) {
      transfer->SetSinkFailure(sink->error);
      return false;
    }
    if (onBlock) onBlock(block);
    return true;
  });
  // Large blocks: fewer writes and checksum calls per megabyte.
  curl_easy_setopt(fetch.state_->transfer->handle(), CURLOPT_BUFFERSIZE, 512L * 1024);
  fetch.state_->performOnWorker = true;
  fetch.state_->afterTransfer = [sink, afterFile = std::move(afterFile)](const std::string&) {
    // Close() also returns false for an earlier write error, so afterFile runs only on a complete,
    // closed file.
    if (sink->Close() && afterFile) afterFile();
    return std::function<void(FetchState&)>([sink](FetchState& state) {
      // The sink's message names the real cause and replaces whatever the transfer reported.
      if (!sink->error.empty()) state.transfer->response().error = sink->error;
    });
  };
  FetchPump::Instance().Start(fetch.state_);
  return fetch;
}

WebFetch::~WebFetch() {
  // A moved-from fetch has a null state, so only the current owner cancels.
  if (state_) FetchPump::Instance().Cancel(*state_);
}

std::shared_ptr<const void> WebFetch::TakeHeld() {
  // Cancelled before the state is handed over, so the receiver does not get a transfer that is
  // still running. The returned pointer keeps the original deleter despite its void type.
  if (state_) FetchPump::Instance().Cancel(*state_);
  url_.clear();
  return std::move(state_);
}

WebFetch::WebFetch(WebFetch&& other) noexcept : url_(std::move(other.url_)), state_(std::move(other.state_)) {}

WebFetch& WebFetch::operator=(WebFetch&& other) noexcept {
  if (this != &other) {
    // The fetch being replaced is cancelled first; otherwise dropping this reference would leave
    // it running with no owner.
    if (state_) FetchPump::Instance().Cancel(*state_);
    url_ = std::move(other.url_);
    state_ = std::move(other.state_);
  }
  return *this;
}

bool WebFetch::isDone() const { return !state_ || state_->done; }

const std::string& WebFetch::error() const {
  if (!state_) return kNoRequest;
  if (!state_->done) return kEmpty;
  // Cancellation takes precedence over any message the transfer left.
  return state_->cancelled ? kAborted : state_->transfer->response().error;
}

// The one gate for body, status and headers: the accessors built on it fall back to empty values
// or 0 while this is null.
const HttpResponse* WebFetch::readableResponse() const {
  return state_ && state_->responseReadable() ? &state_->transfer->response() : nullptr;
}

const std::string& WebFetch::text() const {
  const HttpResponse* response = readableResponse();
  return response ? response->body : kEmpty;
}

// A view into the string text() returns, valid only as long as that body is unchanged.
std::span<const unsigned char> WebFetch::bytes() const {
  const std::string& body = text();
  return {reinterpret_cast<const unsigned char*>(body.data()), body.size()};
}

long WebFetch::responseCode() const {
  const HttpResponse* response = readableResponse();
  return response ? response->status : 0;
}

std::string WebFetch::responseHeader(std::string_view name) const {
  const HttpResponse* response = readableResponse();
  return response ? response->Header(name) : std::string();
}

const std::vector<HttpField>& WebFetch::responseHeaders() const {
  const HttpResponse* response = readableResponse();
  return response ? response->headers : kNoHeaders;
}

// Asks the transfer directly rather than readableResponse(), so the count is available even while
// a worker owns the response.
std::uint64_t WebFetch::bytesReceived() const { return state_ ? state_->transfer->received() : 0; }

double WebFetch::progress() const {
  // Also covers a null state, which the next line relies on.
  if (isDone()) return 1;
  return state_->transfer->progress();
}

SoundClipPtr WebFetch::audioClip(AudioType type, bool streamed) {
  (void)streamed;
  if (!state_ || !state_->done || state_->cancelled || !state_->transfer->response().ok()) return nullptr;
  // A failed decode is remembered too, so repeated calls with one type return null without
  // decoding again. Asking for another type replaces both clip and error.
  if (!state_->clipDecoded || state_->clipType != type) {
    DecodedAudio decoded = Decode(url_, state_->transfer->response().body, type);
    state_->clip = std::move(decoded.clip);
    state_->clipError = std::move(decoded.error);
    state_->clipType = type;
    state_->clipDecoded = true;
  }
  return state_->clip;
}

const std::string& WebFetch::audioError() const { return state_ ? state_->clipError : kEmpty; }

void WebFetch::Abort() {
  if (state_) FetchPump::Instance().Cancel(*state_);
}

WaitAwaiter WebFetch::operator co_await() const {
  // Captures the shared state rather than this, so the wait still holds if the fetch object is
  // moved or destroyed meanwhile.
  return Until([state = state_] { return !state || state->done; });
}

}  // namespace engine
