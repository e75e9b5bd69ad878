/*
 * Passes each master block to callbacks held in atomic pointer slots, without locks. The main
 * thread publishes and withdraws the heap-allocated callbacks, and the audio thread loads each
 * pointer and calls it.
 */
#include "engine/audio/output_tap.h"

#include <thread>

namespace engine {

OutputTap::~OutputTap() {
  for (auto& slot : slots_) delete slot.exchange(nullptr);
}

int OutputTap::Subscribe(OutputTapCallback callback) {
  if (!callback) return 0;
  for (int i = 0; i < kSlots; ++i) {
    if (slots_[i].load() != nullptr) continue;
    slots_[i].store(new OutputTapCallback(std::move(callback)));
    // Ids are the slot number plus one, which leaves 0 free to mean failure.
    return i + 1;
  }
  return 0;
}

void OutputTap::Unsubscribe(int id) {
  if (id <= 0 || id > kSlots) return;
  OutputTapCallback* old = slots_[id - 1].exchange(nullptr);
  if (!old) return;
  // A dispatch that started before the exchange may still hold the old callback.
  const uint64_t seen = dispatches_.load();
  // Any change of the count ends the wait: having seen 7, it stops at 8, and a dispatch starting
  // at 9 already finds the slot empty.
  if (seen % 2 == 1)
    while (dispatches_.load() == seen) std::this_thread::yield();
  delete old;
}

int OutputTap::subscriberCount() const {
  int n = 0;
  for (auto& slot : slots_) n += slot.load() != nullptr;
  return n;
}

void OutputTap::Dispatch(const float* interleaved, size_t frames, int channels) noexcept {
  dispatches_.fetch_add(1);
  const std::span<const float> block(interleaved, frames * size_t(channels));
  for (auto& slot : slots_) {
    OutputTapCallback* callback = slot.load();
    if (!callback) continue;
    try {
      (*callback)(block, channels);
    } catch (...) {
      // A subscriber's failure must not reach the device thread.
    }
  }
  dispatches_.fetch_add(1);
}

}  // namespace engine
