#pragma once
// A bounded lock-free queue for exactly one producer thread and one consumer thread. Slots are
// allocated once; Push moves the item in, Pop moves it out and leaves a moved-from value in the
// slot (for smart pointers: empty), so the consumer never destroys what the producer made.
#include <array>
#include <atomic>
#include <cstddef>
#include <utility>

namespace engine {

template <typename T, size_t Capacity>
class SpscQueue {
  static_assert((Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

 public:
  // Producer thread. False (and `item` untouched) when full.
  bool Push(T&& item) noexcept {
    const size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) == Capacity) return false;
    slots_[tail & (Capacity - 1)] = std::move(item);
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }
  // Consumer thread. False when empty.
  bool Pop(T& out) noexcept {
    const size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return false;
    out = std::move(slots_[head & (Capacity - 1)]);
    head_.store(head + 1, std::memory_order_release);
    return true;
  }
  // Either thread; a snapshot.
  size_t Size() const noexcept { return tail_.load(std::memory_order_acquire) - head_.load(std::memory_order_acquire); }
  size_t FreeSpace() const noexcept { return Capacity - Size(); }
  static constexpr size_t capacity() { return Capacity; }

 private:
  std::array<T, Capacity> slots_{};
  alignas(64) std::atomic<size_t> head_{0};
  alignas(64) std::atomic<size_t> tail_{0};
};

}  // namespace engine
