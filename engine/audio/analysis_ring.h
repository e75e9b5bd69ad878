#pragma once
// The most recent 256 frames of a stereo signal, written by the audio thread and read by the
// main thread for spectra. Samples are relaxed atomics: a snapshot taken while a block is being
// written may mix two neighbouring blocks, which a spectrum does not mind.
#include <algorithm>
#include <atomic>
#include <cstdint>

namespace engine {

class AnalysisRing {
 public:
  static constexpr int kFrames = 256;

  // audio thread
  void Write(const float* left, const float* right, int frames) noexcept {
    const uint32_t w = write_.load(std::memory_order_relaxed);
    // Only the newest kFrames matter; they go in at most two contiguous runs.
    const int skip = frames > kFrames ? frames - kFrames : 0;
    int i = skip;
    uint32_t at = (w + uint32_t(skip)) % kFrames;
    while (i < frames) {
      const int run = std::min(frames - i, kFrames - int(at));
      for (int k = 0; k < run; ++k) {
        left_[at + uint32_t(k)].store(left[i + k], std::memory_order_relaxed);
        right_[at + uint32_t(k)].store(right[i + k], std::memory_order_relaxed);
      }
      i += run;
      at = 0;
    }
    write_.store(w + uint32_t(frames), std::memory_order_release);
  }
  // audio thread
  void WriteSilence(int frames) noexcept {
    uint32_t w = write_.load(std::memory_order_relaxed);
    for (int i = 0; i < frames; ++i, ++w) {
      left_[w % kFrames].store(0.0f, std::memory_order_relaxed);
      right_[w % kFrames].store(0.0f, std::memory_order_relaxed);
    }
    write_.store(w, std::memory_order_release);
  }
  // any thread: channel 0 (left) or 1 (right), oldest first, kFrames values.
  void Snapshot(int channel, float* out) const noexcept {
    const uint32_t w = write_.load(std::memory_order_acquire);
    const std::atomic<float>* data = channel == 0 ? left_ : right_;
    for (int i = 0; i < kFrames; ++i) out[i] = data[(w + uint32_t(i)) % kFrames].load(std::memory_order_relaxed);
  }

 private:
  std::atomic<float> left_[kFrames] = {};
  std::atomic<float> right_[kFrames] = {};
  std::atomic<uint32_t> write_{0};
};

}  // namespace engine
