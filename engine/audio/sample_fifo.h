#pragma once
// A lock-free first-in first-out of float samples for one writer thread and one reader thread
// (the audio thread hands the master output to the WAV writer on the main thread).
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>

namespace engine {

class SampleFifo {
 public:
  // Capacity is rounded up to a power of two. Main thread, before the writer starts.
  explicit SampleFifo(size_t capacity) {
    size_t c = 1;
    while (c < capacity) c <<= 1;
    capacity_ = c;
    data_ = std::make_unique<std::atomic<float>[]>(c);
  }

  // Writer thread: all of `data` or nothing (false: the reader fell behind).
  bool Write(const float* data, size_t count) noexcept {
    const size_t tail = tail_.load(std::memory_order_relaxed);
    if (capacity_ - (tail - head_.load(std::memory_order_acquire)) < count) return false;
    for (size_t i = 0; i < count; ++i) data_[(tail + i) & (capacity_ - 1)].store(data[i], std::memory_order_relaxed);
    tail_.store(tail + count, std::memory_order_release);
    return true;
  }
  // Reader thread: up to `count` samples; returns how many.
  size_t Read(float* out, size_t count) noexcept {
    const size_t head = head_.load(std::memory_order_relaxed);
    const size_t n = std::min(count, tail_.load(std::memory_order_acquire) - head);
    for (size_t i = 0; i < n; ++i) out[i] = data_[(head + i) & (capacity_ - 1)].load(std::memory_order_relaxed);
    head_.store(head + n, std::memory_order_release);
    return n;
  }
  size_t Available() const noexcept {
    return tail_.load(std::memory_order_acquire) - head_.load(std::memory_order_acquire);
  }

 private:
  size_t capacity_ = 0;
  std::unique_ptr<std::atomic<float>[]> data_;
  alignas(64) std::atomic<size_t> head_{0};
  alignas(64) std::atomic<size_t> tail_{0};
};

}  // namespace engine
