#pragma once
// Durations counted in 1 µs buckets up to a limit (longer ones land in the last bucket), for
// percentiles of what the audio thread measures. Add is the audio thread's: no locks, no
// allocation. Percentile may run on any thread meanwhile.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>

namespace engine {

class TimeHistogram {
 public:
  static constexpr double kBucketSeconds = 1e-6;

  explicit TimeHistogram(double limitSeconds)
      : buckets_(std::max(1, int(limitSeconds / kBucketSeconds))),
        counts_(std::make_unique<std::atomic<uint32_t>[]>(size_t(buckets_))) {}

  // audio thread
  void Add(uint64_t nanos) noexcept {
    const int bucket = int(std::min<uint64_t>(nanos / 1000, uint64_t(buckets_ - 1)));
    counts_[bucket].fetch_add(1, std::memory_order_relaxed);
  }

  // The duration below which a share `p` (0..1) of the counted ones lie, to the microsecond
  // (a bucket's middle); 0 when none were counted.
  double Percentile(double p) const {
    uint64_t total = 0;
    for (int i = 0; i < buckets_; ++i) total += counts_[i].load(std::memory_order_relaxed);
    if (total == 0) return 0;
    const uint64_t rank = std::max<uint64_t>(1, uint64_t(std::ceil(p * double(total))));
    uint64_t seen = 0;
    for (int i = 0; i < buckets_; ++i) {
      seen += counts_[i].load(std::memory_order_relaxed);
      if (seen >= rank) return (i + 0.5) * kBucketSeconds;
    }
    return buckets_ * kBucketSeconds;
  }

 private:
  int buckets_;
  std::unique_ptr<std::atomic<uint32_t>[]> counts_;
};

}  // namespace engine
