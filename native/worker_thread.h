#pragma once
// The start and stop that the analytics writer and uploader share, each around its own lock,
// stop flag and wake-up: Start runs `run` on a new thread unless one runs; Stop sets the flag
// under the lock, lets `alsoStop` cancel what the worker may be waiting on, wakes it and joins.
// Both from the owner's thread, never from the worker; the owner stops it before it goes.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace native {

class WorkerThread {
 public:
  template <typename Run>
  void Start(std::mutex& mutex, bool& stopping, Run run) {
    std::lock_guard lock(mutex);
    if (thread_.joinable()) return;
    stopping = false;
    thread_ = std::thread(std::move(run));
  }

  void Stop(std::mutex& mutex, bool& stopping, std::condition_variable& wake,
            const std::function<void()>& alsoStop = {}) {
    {
      std::lock_guard lock(mutex);
      if (!thread_.joinable()) return;
      stopping = true;
    }
    if (alsoStop) alsoStop();
    wake.notify_all();
    thread_.join();
  }

  bool running() const { return thread_.joinable(); }

 private:
  std::thread thread_;
};

}  // namespace native
