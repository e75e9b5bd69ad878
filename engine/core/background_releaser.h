#pragma once
// Drops objects on a thread of its own, so that freeing a big buffer (a decoded hour of audio
// is over half a gigabyte, and giving it back to the system takes tens of milliseconds) never
// holds up a frame. Release() may be called from any thread except the audio thread; the
// object's destructor then runs on the releaser's thread, so it must not touch main-thread state.
// The thread is joined, after dropping whatever is still queued, when the releaser is destroyed.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class BackgroundReleaser {
 public:
  BackgroundReleaser();
  ~BackgroundReleaser();
  BackgroundReleaser(const BackgroundReleaser&) = delete;
  BackgroundReleaser& operator=(const BackgroundReleaser&) = delete;

  // The process's releaser, started on first use.
  static BackgroundReleaser& Shared();

  // Takes over `object`; null is ignored.
  void Release(std::shared_ptr<const void> object);

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::shared_ptr<const void>> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace engine
