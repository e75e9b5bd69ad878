#pragma once
// Subscribers to the master output: each receives every block exactly as it goes to the device
// (interleaved floats, and the channel count), on the audio thread, in subscription-slot order.
// Callbacks must follow the audio thread's rules: no waiting, allocating, I/O or logging.
// Subscribe and Unsubscribe are main-thread calls (never from inside a callback); once
// Unsubscribe returns, the callback is not running and never runs again.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace engine {

using OutputTapCallback = std::function<void(std::span<const float> interleaved, int channels)>;

class OutputTap {
 public:
  static constexpr int kSlots = 8;

  OutputTap() = default;
  ~OutputTap();
  OutputTap(const OutputTap&) = delete;
  OutputTap& operator=(const OutputTap&) = delete;

  // main thread: a positive id, or 0 when every slot is taken.
  int Subscribe(OutputTapCallback callback);
  void Unsubscribe(int id);
  int subscriberCount() const;

  // audio thread
  void Dispatch(const float* interleaved, size_t frames, int channels) noexcept;

 private:
  std::atomic<OutputTapCallback*> slots_[kSlots] = {};
  // Odd while a dispatch runs; Unsubscribe waits for the dispatch it may overlap.
  std::atomic<uint64_t> dispatches_{0};
};

}  // namespace engine
