#pragma once
// The connectivity probe: one GET of an http or https address through the engine's fetch, with a
// connect and a total time-out; a 2xx answer means online. `Check` probes once, `Start` repeats
// every interval (at least 1 s, counted from the start of the previous probe), `Stop` aborts the
// probe in flight and forgets its result. Never more than one probe in flight: a request made
// while one runs is answered by that one. Every probe ends in exactly one call of `report` (true
// online), a refused address included. A probe starts at once when none is in flight; its total
// time-out is also kept by the clock here, so the answer never waits for the transfer's next
// step. Main thread; Tick once a frame.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {
class WebFetch;
}

namespace native {

class InternetProbe {
 public:
  static constexpr double kMinIntervalSeconds = 1;
  // Only the answer's status counts: a page longer than this fails the probe.
  static constexpr std::uint64_t kMaxPageBytes = 16 * 1024;

  explicit InternetProbe(std::function<void(bool online)> report);
  ~InternetProbe();

  long connectTimeoutMs = 5000;
  long timeoutMs = 10000;

  void Check(const std::string& url);
  void Start(const std::string& url, int intervalSeconds);
  void Stop();
  // `now` in unscaled seconds.
  void Tick(double now);

  bool inFlight() const { return fetch_ != nullptr; }
  bool repeating() const { return repeating_; }
  double intervalSeconds() const { return interval_; }

  // http:// or https:// and nothing else.
  static bool IsProbeAddress(const std::string& url);

 private:
  void Begin(const std::string& url);

  std::function<void(bool)> report_;
  std::unique_ptr<engine::WebFetch> fetch_;
  std::chrono::steady_clock::time_point startedAt_;
  bool pendingRefusal_ = false;
  bool checkRequested_ = false;
  std::string checkUrl_;
  bool repeating_ = false;
  std::string repeatUrl_;
  double interval_ = kMinIntervalSeconds;
  double nextDue_ = 0;
  double now_ = 0;
};

}  // namespace native
