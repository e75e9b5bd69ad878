#pragma once
// Carries a stereo signal from one device's callback to another device whose clock runs a little
// apart (the headphones' sound card beside the master's). The writer queues what it renders; the
// reader resamples it to its own rate with a ratio that follows the queue's fill level, so a
// clock that is fast or slow by a few hundred ppm is absorbed without a sample dropped or
// repeated. The reader starts once the queue holds its target fill; a queue that runs dry gives
// silence (an underrun, counted) and fills up again; a full queue refuses the writer's block (an
// overrun, counted).
// Threads: Push on one writer thread, Pull on one reader thread, the readers from any thread.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/audio/sample_fifo.h"

namespace engine {

class DriftResampler {
 public:
  // The rates are the two devices' nominal rates; `targetFrames` is the fill the reader keeps
  // (a few of either side's blocks).
  DriftResampler(int writerRate, int readerRate, size_t targetFrames);

  // writer thread
  void Push(const float* interleaved, size_t frames) noexcept;
  // reader thread
  void Pull(float* interleaved, size_t frames) noexcept;

  uint64_t framesIn() const { return in_.load(std::memory_order_relaxed); }
  // Input frames the reader has taken from the queue into its interpolator.
  uint64_t framesTaken() const { return taken_.load(std::memory_order_relaxed); }
  uint64_t overruns() const { return overruns_.load(std::memory_order_relaxed); }
  uint64_t underruns() const { return underruns_.load(std::memory_order_relaxed); }
  size_t queuedFrames() const { return fifo_.Available() / 2; }
  // reader thread: the input frame (counted from the first pushed, with its fraction) that the
  // next pulled frame stands at; negative while the reader waits for the queue to fill.
  double readPosition() const;
  // The ratio last used: input frames per output frame.
  double ratio() const { return ratio_.load(std::memory_order_relaxed); }

 private:
  static constexpr int kTaps = 4;
  bool TakeFrame() noexcept;

  SampleFifo fifo_;
  const double nominal_;
  const double target_;
  double fill_ = 0;  // smoothed fill level, frames
  bool primed_ = false;
  bool running_ = false;
  double frac_ = 0;  // between history frames 1 and 2
  float history_[kTaps][2] = {};
  std::atomic<double> ratio_;
  std::atomic<uint64_t> in_{0};
  std::atomic<uint64_t> taken_{0};
  std::atomic<uint64_t> overruns_{0};
  std::atomic<uint64_t> underruns_{0};
};

}  // namespace engine
