#pragma once
// Runs a blocking client call on a worker thread and hands its result to `done` on the main
// thread, in the frame after it arrives, so no frame waits on the network. The call must not touch
// the scene; `done` is dropped when `owner` is destroyed first. The worker belongs to
// engine::BackgroundThreads: the program's exit waits for a call still running, at most until its
// time-outs end it. Main thread.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "engine/core/background_threads.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace media {

class SoundCloudRunner {
 public:
  template <typename T>
  static void Run(engine::Component& owner, std::function<T()> call, std::function<void(T)> done) {
    auto slot = std::make_shared<Slot<T>>();
    engine::BackgroundThreads::Start([slot, call = std::move(call)]() mutable {
      T result = call();
      std::lock_guard lock(slot->mutex);
      slot->result = std::move(result);
    });
    owner.StartCoroutine(Deliver<T>(slot, std::move(done)));
  }

 private:
  template <typename T>
  struct Slot {
    std::mutex mutex;
    std::optional<T> result;
  };

  template <typename T>
  static engine::Routine Deliver(std::shared_ptr<Slot<T>> slot, std::function<void(T)> done) {
    std::optional<T> result;
    co_await engine::Until([&] {
      std::lock_guard lock(slot->mutex);
      if (slot->result) result = std::move(slot->result);
      return result.has_value();
    });
    done(std::move(*result));
  }
};

}  // namespace media
