/*
 * Sends stored events to a server in batches, one attempt after another. UploadOnce asks for the
 * settings and consent anew, checks the address, posts the oldest rows and turns the answer into
 * an Outcome, from which Run picks the next pause. Rows are deleted here only after a server has
 * answered, so an attempt that is cut short leaves them for the next one. mutex_ guards stopping_
 * and woken_, while cancel_ is atomic because a request in flight watches it without that lock.
 */
#include "native/analytics_uploader.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/web/url_for_log.h"

namespace native {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The host of "scheme://[user@]host[:port]/...", lower-cased; brackets kept for IPv6.
std::string HostOf(const std::string& rest) {
  // The path is cut off first, so an '@' or ':' further on cannot pass for user info or a port:
  // "me@Host:8443/a@b" becomes "me@Host:8443", then "Host:8443", then "host".
  std::string authority = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
  // An IPv6 address has colons of its own, so it ends at the bracket and not at the first colon.
  // Without a closing bracket, npos + 1 wraps to 0 and the host comes out empty, which both
  // address checks refuse.
  if (!authority.empty() && authority[0] == '[') return Lower(authority.substr(0, authority.find(']') + 1));
  return Lower(authority.substr(0, authority.find(':')));
}

bool IsLoopbackHost(const std::string& host) {
  // Whole names are compared, so "localhost.example.com" does not count as this machine.
  if (host == "localhost" || host == "[::1]") return true;
  // 127.0.0.0/8 in dotted form: four numbers, the first 127.
  if (host.rfind("127.", 0) != 0) return false;
  // The prefix alone is not enough: "127.example.com" fails at its first letter, and the short
  // form "127.1" fails for having one dot instead of three.
  int dots = 0;
  for (char c : host) {
    if (c == '.')
      ++dots;
    else if (!std::isdigit(static_cast<unsigned char>(c)))
      return false;
  }
  return dots == 3 && host.back() != '.';
}

}  // namespace

AnalyticsUploader::AnalyticsUploader(std::shared_ptr<AnalyticsStore> store, std::function<UploadSettings()> settings,
                                     std::function<bool()> consent)
    : store_(std::move(store)), settings_(std::move(settings)), consent_(std::move(consent)) {}

AnalyticsUploader::~AnalyticsUploader() { Stop(); }

bool AnalyticsUploader::IsAllowedUrl(const std::string& url) {
  // Eight characters are enough for the longer scheme; a shorter address is simply taken whole.
  // Only this copy is lower-cased, and HostOf lower-cases the host by itself.
  const std::string lower = Lower(url.substr(0, 8));
  if (lower.rfind("https://", 0) == 0) return !HostOf(url.substr(8)).empty();
  return IsLoopbackUrl(url);
}

bool AnalyticsUploader::IsLoopbackUrl(const std::string& url) {
  const std::string lower = Lower(url.substr(0, 8));
  if (lower.rfind("https://", 0) == 0) return IsLoopbackHost(HostOf(url.substr(8)));
  if (lower.rfind("http://", 0) == 0) return IsLoopbackHost(HostOf(url.substr(7)));
  return false;
}

std::chrono::milliseconds AnalyticsUploader::NextBackoff(std::chrono::milliseconds current,
                                                         std::chrono::milliseconds first,
                                                         std::chrono::milliseconds cap) {
  // Zero means no failure yet and gives the first step. With the default limits the waits run
  // 1000, 2000, 4000 and so on to 256000 ms; the next doubling, 512000, is cut to 300000.
  if (current < first) return first;
  return std::min(current * 2, cap);
}

std::string AnalyticsUploader::BatchId(const std::vector<AnalyticsRow>& rows) {
  // FNV-1a over what identifies each row: the same rows give the same id in any run.
  std::uint64_t hash = 14695981039346656037ull;
  auto mix = [&](const std::string& text) {
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    // The closing byte marks where a text ends. Without it, session "a1" with id 2 and session "a"
    // with id 12 would feed the same bytes into the hash. 0xff does not occur in UTF-8 text.
    hash = (hash ^ 0xff) * 1099511628211ull;
  };
  for (const auto& row : rows) {
    mix(row.session);
    mix(std::to_string(row.id));
  }
  // Sixteen digits and the terminating zero.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

std::string AnalyticsUploader::BatchJson(const std::vector<AnalyticsRow>& rows) {
  std::string out = "{\"batch\":\"" + BatchId(rows) + "\",\"events\":[";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i) out += ",";
    out += RowJson(rows[i]);
  }
  out += "]}";
  return out;
}

AnalyticsUploader::Outcome AnalyticsUploader::UploadOnce() {
  const UploadSettings settings = settings_ ? settings_() : UploadSettings{};
  // A missing settings function yields the defaults, which are switched off, and a missing consent
  // function counts as no consent.
  if (!settings.enabled || settings.url.empty() || !consent_ || !consent_()) return Outcome::Idle;
  if (!IsAllowedUrl(settings.url)) {
    // Only the latest refused address is remembered, so an idle loop does not repeat the warning
    // every few seconds, yet a different bad address is reported again.
    if (refusedUrl_ != settings.url) {
      refusedUrl_ = settings.url;
      engine::Log::Warning("AnalyticsUploader: not uploading to " + engine::UrlForLog(settings.url) +
                           " (only https, or plain http to this machine)");
    }
    return Outcome::Idle;
  }
  const auto rows = store_->Oldest(kBatchRows);
  if (rows.empty()) return Outcome::Idle;

  engine::HttpRequest request;
  request.method = "POST";
  request.url = settings.url;
  request.body = BatchJson(rows);
  request.headers.push_back({"Idempotency-Key", BatchId(rows)});
  request.contentType = "application/json";
  request.connectTimeoutMs = connectTimeoutMs;
  request.timeoutMs = timeoutMs;
  // Plain http is allowed only to this machine, where a proxy would carry the events elsewhere.
  request.noProxy = IsLoopbackUrl(settings.url);
  // Passed by address, so that Stop can end the request from another thread while Send is blocking
  // this one.
  request.cancel = &cancel_;
  const engine::HttpResponse response = http_.Send(request);

  // Deletion goes by id and not by "the oldest n": the writer may append, trim or clear the store
  // while the request runs, and rows that were not sent must stay.
  std::vector<std::int64_t> ids;
  for (const auto& row : rows) ids.push_back(row.id);
  const long status = response.status;
  if (status >= 200 && status < 300) {
    store_->Delete(ids);
    return Outcome::Sent;
  }
  if (status >= 400 && status < 500 && status != 408 && status != 429) {
    engine::Log::Warning("AnalyticsUploader: the server refused " + std::to_string(rows.size()) +
                         " events with status " + std::to_string(status) + "; they are dropped");
    store_->Delete(ids);
    return Outcome::Dropped;
  }
  // A request ended by Stop is no failure worth a warning. The outcome is still Retry, but Run
  // sees stopping_ before it would wait.
  if (!cancel_.load()) {
    // The reason may quote the address; it is logged as the address is, without its secrets.
    std::string reason = status > 0 ? "status " + std::to_string(status) : response.error;
    for (std::size_t at; (at = reason.find(settings.url)) != std::string::npos;)
      reason.replace(at, settings.url.size(), engine::UrlForLog(settings.url));
    engine::Log::Warning("AnalyticsUploader: uploading " + std::to_string(rows.size()) + " events to " +
                         engine::UrlForLog(settings.url) + " failed (" + reason + "); they are kept for a later try");
  }
  return Outcome::Retry;
}

void AnalyticsUploader::Start() {
  // Cleared only while no worker runs; a second Start must not undo a cancel meant for the request
  // in flight.
  if (!worker_.running()) cancel_ = false;
  worker_.Start(mutex_, stopping_, [this] { Run(); });
}

void AnalyticsUploader::Stop() {
  // stopping_ is looked at only between attempts, so the callback also sets cancel_ to get the
  // thread out of a blocking Send.
  worker_.Stop(mutex_, stopping_, wake_, [this] { cancel_ = true; });
}

void AnalyticsUploader::Wake() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so the signal cannot fall between Run's check and its sleep. A wake
    // during an attempt stays noted and ends the idle pause that follows.
    woken_ = true;
  }
  wake_.notify_all();
}

void AnalyticsUploader::Run() {
  std::chrono::milliseconds backoff{0};
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    std::chrono::milliseconds wait{0};
    const Outcome outcome = UploadOnce();
    switch (outcome) {
      case Outcome::Sent:
      case Outcome::Dropped:
        // The wait stays zero, so a backlog drains without pauses: 1000 rows go out as five
        // batches in a row.
        backoff = std::chrono::milliseconds{0};
        break;
      case Outcome::Idle:
        backoff = std::chrono::milliseconds{0};
        wait = idleWait;
        break;
      case Outcome::Retry:
        backoff = NextBackoff(backoff, minBackoff, maxBackoff);
        wait = backoff;
        break;
    }
    std::unique_lock lock(mutex_);
    // A wake ends an idle pause, never a back-off.
    wake_.wait_for(lock, wait, [&] { return stopping_ || (woken_ && outcome == Outcome::Idle); });
    // Also forgets a wake that came during a back-off; nothing is lost, since the next attempt
    // reads the settings and the store afresh.
    woken_ = false;
    if (stopping_) return;
  }
}

}  // namespace native
