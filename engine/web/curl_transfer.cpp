/*
 * Turns one HttpRequest into a configured libcurl handle and collects what comes back. The
 * constructor does the whole set-up and leaves any failure as text in setupError_, which callers
 * test before performing. While the transfer runs, libcurl calls the static callbacks with the
 * object's own pointer, and they fill response_ and the progress counters. Finish then runs once
 * to turn the result code into status, error text and stored cookies. The handle may be driven
 * here by Perform or by another multi handle, whose owner then calls Finish.
 */
#include "engine/web/curl_transfer.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "engine/web/cookie_jar.h"
#include "engine/web/curl_global.h"
#include "engine/web/local_file_address.h"
#include "engine/web/url_encoding.h"

namespace engine {

namespace {

// The result is a view into the caller's buffer, so it must not outlive it.
std::string_view TrimLine(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t'))
    s.remove_suffix(1);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// Unknown codes give an empty string, never null, because StatusErrorText reads the first
// character.
const char* ReasonPhrase(long status) {
  switch (status) {
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 409:
      return "Conflict";
    case 410:
      return "Gone";
    case 413:
      return "Payload Too Large";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    default:
      return "";
  }
}

// "HTTP/1.1 404 Not Found" as received; HTTP/2 sends no reason phrase, so a known one is added.
std::string StatusErrorText(const std::string& statusLine, long status) {
  std::string text = statusLine.empty() ? "HTTP " + std::to_string(status) : statusLine;
  const auto code = std::to_string(status);
  // The size test comes first: without it the subtraction would wrap around for a text shorter
  // than the code. "HTTP/2 404" ends with its code and becomes "HTTP/2 404 Not Found"; "HTTP/1.1
  // 404 Not Found" stays as it is.
  const bool endsWithCode =
      text.size() >= code.size() && text.compare(text.size() - code.size(), code.size(), code) == 0;
  if (endsWithCode && *ReasonPhrase(status)) text += std::string(" ") + ReasonPhrase(status);
  return text;
}

// Bodies larger than this grow as they arrive instead of being reserved from a size hint.
constexpr std::uintmax_t kReserveLimit = 256u << 20;

}  // namespace

std::uintmax_t CurlTransfer::ReserveLimit() const {
  // A streamed body is never held; a capped one never needs more than its cap.
  if (bodySink_) return 0;
  // A cap of 1 MiB gives 1 MiB; no cap, or one above 256 MiB, gives 256 MiB.
  return maxBodyBytes_ > 0 ? std::min<std::uintmax_t>(kReserveLimit, maxBodyBytes_) : kReserveLimit;
}

// The cancel flag and the cookie jar are kept as plain pointers, so both must outlive the
// transfer.
CurlTransfer::CurlTransfer(const HttpRequest& request, const TransferPolicy& policy)
    : url_(request.url), cookies_(policy.cookies), maxBodyBytes_(request.maxBodyBytes), cancel_(request.cancel) {
  EnsureCurlGlobal();
  easy_ = curl_easy_init();
  if (!easy_) {
    setupError_ = "libcurl could not create a transfer";
    return;
  }
  // Some failures in Configure and AddMultipart return false without a text; this gives them one
  // and keeps a more exact message where it exists.
  if (!Configure(request, policy) && setupError_.empty()) setupError_ = "Invalid request";
}

// The easy handle goes first because it still refers to the form and the header list. It must
// already be out of any multi handle.
CurlTransfer::~CurlTransfer() {
  if (easy_) curl_easy_cleanup(easy_);
  if (mime_) curl_mime_free(mime_);
  if (headerList_) curl_slist_free_all(headerList_);
}

bool CurlTransfer::Configure(const HttpRequest& request, const TransferPolicy& policy) {
  curl_easy_setopt(easy_, CURLOPT_PRIVATE, this);
  // Keeps libcurl from using signals for its time-outs, which would not work in a program with
  // several threads.
  curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  // libcurl writes here until the handle is cleaned up, so the buffer is a member. It starts
  // zeroed, which lets Finish tell whether a message was written.
  curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorBuffer_);
  curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlTransfer::OnBody);
  curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &CurlTransfer::OnHeader);
  curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
  // Progress reporting is off by default; without this line OnProgress would not be called and
  // would neither update the counters nor stop the transfer.
  curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::OnProgress);
  curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, policy.allowFiles ? "http,https,file" : "http,https");
  // Narrower than the list above: a redirect can't lead to a file address even when the policy
  // allows files.
  curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, policy.followRedirects ? 1L : 0L);
  curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, 32L);
  curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!request.caBundlePath.empty()) curl_easy_setopt(easy_, CURLOPT_CAINFO, request.caBundlePath.c_str());
  curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS,
                   request.connectTimeoutMs > 0 ? request.connectTimeoutMs : HttpRequest::kDefaultConnectTimeoutMs);
  if (request.timeoutMs > 0) curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, request.timeoutMs);
  // The two low-speed options work as a pair: with the defaults, staying under 64 bytes per second
  // for 30 seconds ends the transfer.
  curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_LIMIT, HttpRequest::kStallBytesPerSecond);
  curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_TIME,
                   request.stallSeconds > 0 ? request.stallSeconds : HttpRequest::DefaultStallSeconds());
  // Refuses an announced length past the cap before any of the body arrives.
  if (maxBodyBytes_ > 0) curl_easy_setopt(easy_, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBodyBytes_));
  if (request.noProxy) curl_easy_setopt(easy_, CURLOPT_NOPROXY, "*");

  std::string url = request.url;
  if (policy.allowFiles) {
    if (auto path = LocalFileAddress::PathOf(request.url)) {
      std::error_code ec;
      // The error_code overload doesn't throw. A missing file, or one whose type can't be read,
      // passes both checks below and is left for libcurl to report.
      const auto type = std::filesystem::status(std::filesystem::path(*path), ec).type();
      if (type == std::filesystem::file_type::directory) {
        setupError_ = "Couldn't read a file:// file: " + *path + " is a folder";
        return false;
      }
      // A FIFO or a device would hold the reading thread for ever (or without end).
      if (type != std::filesystem::file_type::regular && type != std::filesystem::file_type::not_found && !ec) {
        setupError_ = "Couldn't read a file:// file: " + *path + " is not a regular file";
        return false;
      }
      url = LocalFileAddress::UrlFor(*path);
      localPath_ = *path;
      encodedPath_ = url.substr(7);
      // Whole files land in memory: one allocation and large reads instead of 16 KB steps.
      const auto size = std::filesystem::file_size(std::filesystem::path(*path), ec);
      if (!ec && size <= ReserveLimit()) response_.body.reserve(static_cast<size_t>(size));
      curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE, 256L * 1024);
      // The path is the file's own spelling: no dot-segment clean-up.
      curl_easy_setopt(easy_, CURLOPT_PATH_AS_IS, 1L);
    }
  }
  // From here on url_ holds the address really requested; the cookie lookup below and the fallback
  // in Finish both use it.
  url_ = url;
  curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str());

  const std::string& method = request.method;
  // The comparison is case-sensitive, and a body set on a GET or HEAD request is ignored.
  const bool sendsBody = method != "GET" && method != "HEAD";
  const bool hasBody = !request.form.empty() || !request.multipart.empty() || !request.body.empty();
  if (method == "HEAD") {
    curl_easy_setopt(easy_, CURLOPT_NOBODY, 1L);
  } else if (sendsBody) {
    // This changes only the verb. A DELETE without a body needs nothing more; with one, the
    // POSTFIELDS options below supply it.
    if (method != "POST") curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, method.c_str());
    if (!request.form.empty()) {
      postBody_ = FormEncode(request.form);
    } else if (!request.multipart.empty()) {
      if (!AddMultipart(request)) return false;
    } else {
      postBody_ = request.body;
    }
    // A POST without a body still comes through here with size 0, since it is these options that
    // make libcurl send a POST instead of a GET.
    if (!mime_ && (hasBody || method == "POST")) {
      // The explicit size lets a body contain zero bytes. libcurl doesn't copy the data, so
      // postBody_ must stay unchanged until the transfer ends.
      curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody_.size()));
      curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, postBody_.c_str());
    }
  }

  std::vector<HttpField> headers = request.headers;
  // The caller's own Content-Type wins. Multipart bodies get none here because libcurl writes that
  // header itself, with the boundary it chose.
  if (sendsBody && !HasField(headers, "Content-Type")) {
    if (!request.form.empty())
      headers.push_back({"Content-Type", "application/x-www-form-urlencoded"});
    else if (request.multipart.empty() && !request.contentType.empty())
      headers.push_back({"Content-Type", request.contentType});
  }
  // A Cookie header set by the caller replaces the jar's cookies instead of being merged with
  // them.
  if (cookies_ && !HasField(headers, "Cookie")) {
    const std::string cookie = cookies_->HeaderFor(url_);
    if (!cookie.empty()) headers.push_back({"Cookie", cookie});
  }
  for (const auto& h : headers) {
    // "Name;" is libcurl's way to send a header with an empty value ("Name:" would remove it).
    const std::string line = h.value.empty() ? h.name + ";" : h.name + ": " + h.value;
    // On failure the append returns null and leaves the old list intact, so headerList_ is
    // replaced only on success and the destructor can still free it.
    curl_slist* grown = curl_slist_append(headerList_, line.c_str());
    if (!grown) return false;
    headerList_ = grown;
  }
  if (headerList_) curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headerList_);
  return true;
}

// Once created, mime_ belongs to this object, so a return halfway through leaves the partial form
// to the destructor.
bool CurlTransfer::AddMultipart(const HttpRequest& request) {
  mime_ = curl_mime_init(easy_);
  if (!mime_) return false;
  for (const auto& part : request.multipart) {
    curl_mimepart* p = curl_mime_addpart(mime_);
    if (!p) return false;
    curl_mime_name(p, part.name.c_str());
    if (!part.filePath.empty()) {
      if (curl_mime_filedata(p, part.filePath.c_str()) != CURLE_OK) {
        setupError_ = "Couldn't read a file for the form part \"" + part.name + "\": " + part.filePath;
        return false;
      }
    } else {
      curl_mime_data(p, part.value.data(), part.value.size());
    }
    // Must follow curl_mime_filedata, which sets the part's file name from the path; an explicit
    // name then overrides it.
    if (!part.fileName.empty()) curl_mime_filename(p, part.fileName.c_str());
    if (!part.contentType.empty()) curl_mime_type(p, part.contentType.c_str());
  }
  curl_easy_setopt(easy_, CURLOPT_MIMEPOST, mime_);
  return true;
}

// Uses a private multi handle because its poll can be given a time limit, so a stop request is
// noticed while the connection is silent.
void CurlTransfer::Perform() {
  CURLM* multi = curl_multi_init();
  if (!multi || curl_multi_add_handle(multi, easy_) != CURLM_OK) {
    if (multi) curl_multi_cleanup(multi);
    // Without a multi handle the transfer still runs, but a stop request is then noticed only
    // through OnProgress.
    Finish(curl_easy_perform(easy_));
    return;
  }
  CURLcode result = CURLE_OK;
  bool finished = false;
  while (!finished) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      result = msg->data.result;
      finished = true;
    }
    if (finished || running == 0) break;
    // Tested after the messages are read, so a transfer that completed in this round keeps its
    // real result.
    if (abortRequested()) {
      result = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    // Returns early on socket activity; the 100 ms limit bounds how long a stop request can wait.
    curl_multi_poll(multi, nullptr, 0, 100, nullptr);
  }
  // The easy handle must leave the multi handle before that is cleaned up. It stays valid for the
  // queries in Finish.
  curl_multi_remove_handle(multi, easy_);
  curl_multi_cleanup(multi);
  Finish(result);
}

// The causes are tested from the most specific down: a refusing sink and an exceeded cap both
// reach libcurl as a plain write error, so they are told apart by what was recorded before the
// code is looked at.
void CurlTransfer::Finish(CURLcode code) {
  long status = 0;
  curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
  response_.status = status;
  if (!sinkFailure_.empty()) {
    response_.error = sinkFailure_;
  } else if (overCap_ || code == CURLE_FILESIZE_EXCEEDED) {
    response_.error = "The answer is larger than its limit of " + std::to_string(maxBodyBytes_) + " bytes";
  } else if (code == CURLE_ABORTED_BY_CALLBACK) {
    response_.error = "Request aborted";
  } else if (code != CURLE_OK) {
    response_.error = errorBuffer_[0] ? std::string(errorBuffer_) : curl_easy_strerror(code);
    // libcurl quotes the escaped path; the caller knows the file by its own spelling.
    if (!encodedPath_.empty() && encodedPath_ != localPath_) {
      // The search resumes after the inserted path, so replaced text is not searched again.
      for (auto at = response_.error.find(encodedPath_); at != std::string::npos;
           at = response_.error.find(encodedPath_, at + localPath_.size()))
        response_.error.replace(at, encodedPath_.size(), localPath_);
    }
  } else if (status >= 400) {
    // libcurl counts an HTTP error status as a completed transfer, so the headers and body
    // received are kept beside this text.
    response_.error = StatusErrorText(response_.statusLine, status);
  }
  if (cookies_) {
    char* effective = nullptr;
    curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &effective);
    // The address after any redirects, matching the headers, which OnHeader keeps from the latest
    // response only. The string belongs to the handle, hence the copy.
    const std::string from = effective ? effective : url_;
    for (const auto& h : response_.headers)
      if (SameFieldName(h.name, "Set-Cookie")) cookies_->Store(h.value, from);
  }
}

double CurlTransfer::progress() const {
  const curl_off_t total = downloadTotal_.load();
  if (total <= 0) return 0;
  // The two counters are loaded separately and may come from different updates, so the ratio is
  // held to 1.
  return std::min(1.0, static_cast<double>(downloaded_.load()) / static_cast<double>(total));
}

// Returning a count other than the one received makes libcurl stop with a write error.
size_t CurlTransfer::OnBody(char* data, size_t size, size_t count, void* self) {
  auto* t = static_cast<CurlTransfer*>(self);
  t->bodyBytes_ += size * count;
  // With a cap of 100 and 90 bytes received, a block of 20 makes 110 and is dropped whole;
  // reaching exactly 100 is accepted.
  if (t->maxBodyBytes_ > 0 && t->bodyBytes_ > t->maxBodyBytes_) {
    t->overCap_ = true;
    return 0;
  }
  if (t->bodySink_) return t->bodySink_(std::string_view(data, size * count)) ? size * count : 0;
  // With a cap of 100, capacity 60 and 55 bytes held, a block of 10 needs 65; doubling would give
  // 120, so 100 is reserved.
  std::string& body = t->response_.body;
  // Growing by doubling would overshoot a capped body by up to its cap again.
  if (const std::size_t needed = body.size() + size * count; needed > body.capacity() && t->maxBodyBytes_ > 0)
    body.reserve(static_cast<std::size_t>(
        std::min<std::uint64_t>(std::max<std::size_t>(needed, body.capacity() * 2), t->maxBodyBytes_)));
  body.append(data, size * count);
  return size * count;
}

size_t CurlTransfer::OnHeader(char* data, size_t size, size_t count, void* self) {
  auto* t = static_cast<CurlTransfer*>(self);
  const std::string_view line = TrimLine(std::string_view(data, size * count));
  if (line.substr(0, 5) == "HTTP/") {
    // A new response starts (after a 100 Continue or a followed redirect).
    t->response_.statusLine = std::string(line);
    t->response_.headers.clear();
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
    // Splits at the first colon only: "Host: a:80" gives the name "Host" and the value "a:80".
    HttpField field{std::string(TrimLine(line.substr(0, colon))), std::string(TrimLine(line.substr(colon + 1)))};
    if (SameFieldName(field.name, "Content-Length") && t->response_.body.empty()) {
      std::uintmax_t length = 0;
      const auto [end, ec] = std::from_chars(field.value.data(), field.value.data() + field.value.size(), length);
      // The length is only a hint: one that doesn't parse or exceeds the limit is passed over, and
      // OnBody grows the body as it arrives.
      if (ec == std::errc() && length <= t->ReserveLimit()) t->response_.body.reserve(static_cast<size_t>(length));
    }
    t->response_.headers.push_back(std::move(field));
  }
  return size * count;
}

int CurlTransfer::OnProgress(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t) {
  auto* t = static_cast<CurlTransfer*>(self);
  t->downloadTotal_.store(dlTotal);
  t->downloaded_.store(dlNow);
  // A non-zero return makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK.
  return t->abortRequested() ? 1 : 0;
}

}  // namespace engine
