#pragma once
// Cuts the frame loop's sleep short so that input arriving on another thread (a controller's
// note) is handled at once instead of at the next frame. Drawing keeps its pace: a woken loop
// runs a frame, and the frame pacer decides whether that frame may draw. Wakes are counted, not
// queued: any number of them before a sleep end it once. Wake is lock-free (one write to an
// eventfd), so a driver's realtime thread may call it.
#include <atomic>
#include <cstdint>

namespace engine {

class MainLoopWake {
 public:
  MainLoopWake();
  ~MainLoopWake();
  MainLoopWake(const MainLoopWake&) = delete;
  MainLoopWake& operator=(const MainLoopWake&) = delete;

  // The one the steady frame clock sleeps on.
  static MainLoopWake& Instance();

  // Any thread.
  void Wake();
  // Sleeps up to `seconds`; true when a wake ended the sleep (or one was already pending).
  bool Sleep(double seconds);
  // Sleeps a wake cut short.
  uint64_t wakesHandled() const { return wakesHandled_.load(std::memory_order_acquire); }

 private:
  int fd_ = -1;
  std::atomic<uint64_t> wakesHandled_{0};
};

}  // namespace engine
