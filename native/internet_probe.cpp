/*
 * Runs connectivity probes as a small state machine driven by Tick. Check and Start just record
 * what is wanted and then call Tick with the last known time, so a probe can begin without waiting
 * for the next frame. Tick settles the running probe first and starts a new one last, which keeps
 * a single fetch in flight.
 */
#include "native/internet_probe.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/web/web_fetch.h"

namespace native {

InternetProbe::InternetProbe(std::function<void(bool)> report) : report_(std::move(report)) {}

InternetProbe::~InternetProbe() = default;

bool InternetProbe::IsProbeAddress(const std::string& url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

void InternetProbe::Check(const std::string& url) {
  checkRequested_ = true;
  checkUrl_ = url;
  Tick(now_);
}

void InternetProbe::Start(const std::string& url, int intervalSeconds) {
  repeating_ = true;
  repeatUrl_ = url;
  // An interval of 0 or less becomes 1 second.
  interval_ = std::max(kMinIntervalSeconds, static_cast<double>(intervalSeconds));
  // Due immediately; if a probe is already running, the first repetition starts once that one
  // ends.
  nextDue_ = now_;
  Tick(now_);
}

void InternetProbe::Stop() {
  repeating_ = false;
  checkRequested_ = false;
  pendingRefusal_ = false;
  // Destroying the fetch aborts the transfer; its result is never looked at.
  fetch_.reset();
}

void InternetProbe::Begin(const std::string& url) {
  if (!IsProbeAddress(url)) {
    engine::Log::Warning("Connectivity probe refused an address that is not http or https: " + url);
    // Reported by the next Tick, so the caller of Check does not get its answer from inside the
    // call.
    pendingRefusal_ = true;
    return;
  }
  engine::HttpRequest request;
  request.url = url;
  request.connectTimeoutMs = connectTimeoutMs;
  request.timeoutMs = timeoutMs;
  request.maxBodyBytes = kMaxPageBytes;
  fetch_ = std::make_unique<engine::WebFetch>(std::move(request));
  startedAt_ = std::chrono::steady_clock::now();
}

void InternetProbe::Tick(double now) {
  now_ = now;
  // A fetch that is already done skips this test, so a late but complete answer still counts. A
  // timeoutMs of 0 turns this clock off.
  if (fetch_ && !fetch_->isDone() && timeoutMs > 0 &&
      std::chrono::steady_clock::now() - startedAt_ >= std::chrono::milliseconds(timeoutMs)) {
    engine::Log::Info("Connectivity probe of " + fetch_->url() + " timed out");
    fetch_.reset();
    report_(false);
  }
  if (fetch_ && fetch_->isDone()) {
    const long status = fetch_->responseCode();
    const bool online = fetch_->error().empty() && status >= 200 && status < 300;
    if (!online)
      engine::Log::Info("Connectivity probe of " + fetch_->url() +
                        " failed: " + (fetch_->error().empty() ? "status " + std::to_string(status) : fetch_->error()));
    // Released before reporting, so that a Check made from inside report_ can start a new probe.
    fetch_.reset();
    report_(online);
  }
  if (pendingRefusal_) {
    pendingRefusal_ = false;
    report_(false);
  }
  if (fetch_) {
    // The running probe answers whatever was asked meanwhile.
    checkRequested_ = false;
    return;
  }
  const bool repeatDue = repeating_ && now + 1e-9 >= nextDue_;
  if (!checkRequested_ && !repeatDue) return;
  // One probe answers both a check and a due repetition.
  const std::string url = checkRequested_ ? checkUrl_ : repeatUrl_;
  checkRequested_ = false;
  if (repeatDue) {
    // Adding to the due time avoids drift: with interval 5, a probe due at 10 and started at 10.02
    // is next due at 15. Started at 17, it would be due at 15 again, so it moves to 22.
    nextDue_ += interval_;
    // A probe that outlasted its interval is not made up for: the next one starts a whole interval later.
    if (nextDue_ <= now) nextDue_ = now + interval_;
  }
  Begin(url);
}

}  // namespace native
