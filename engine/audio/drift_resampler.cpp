#include "engine/audio/drift_resampler.h"

#include <algorithm>
#include <cstring>

namespace engine {
namespace {

// The ratio moves by this much per unit of relative fill error: a 20 Hz drift at 44.1 kHz
// (450 ppm) settles about 2 % above the target fill, and the loop is slow (about a second) beside
// the smoothing of the fill level (tens of milliseconds), so it never rings audibly.
constexpr double kGain = 0.02;
constexpr double kMaxCorrection = 0.005;
constexpr double kSmoothing = 0.05;  // per pull
// The queue holds this many target fills before the writer's blocks are refused.
constexpr size_t kCapacityTargets = 8;

}  // namespace

DriftResampler::DriftResampler(int writerRate, int readerRate, size_t targetFrames)
    : fifo_(std::max<size_t>(targetFrames, 64) * kCapacityTargets * 2),
      nominal_(double(writerRate) / double(readerRate > 0 ? readerRate : writerRate)),
      target_(double(std::max<size_t>(targetFrames, kTaps))),
      ratio_(nominal_) {}

void DriftResampler::Push(const float* interleaved, size_t frames) noexcept {
  if (fifo_.Write(interleaved, frames * 2))
    in_.fetch_add(frames, std::memory_order_relaxed);
  else
    overruns_.fetch_add(1, std::memory_order_relaxed);
}

bool DriftResampler::TakeFrame() noexcept {
  float frame[2];
  if (fifo_.Read(frame, 2) < 2) return false;
  std::memmove(history_[0], history_[1], sizeof(float) * 2 * (kTaps - 1));
  history_[kTaps - 1][0] = frame[0];
  history_[kTaps - 1][1] = frame[1];
  taken_.fetch_add(1, std::memory_order_relaxed);
  return true;
}

void DriftResampler::Pull(float* out, size_t frames) noexcept {
  const double queued = double(fifo_.Available() / 2);
  if (!running_) {
    if (queued < target_) {
      std::fill(out, out + frames * 2, 0.0f);
      return;
    }
    // The first start fills the interpolator; after an underrun it goes on where it stopped.
    if (!primed_) {
      for (int i = 1; i < kTaps; ++i) TakeFrame();
      primed_ = true;
    }
    fill_ = queued;
    running_ = true;
  }
  fill_ += kSmoothing * (queued - fill_);
  const double correction = std::clamp(kGain * (fill_ - target_) / target_, -kMaxCorrection, kMaxCorrection);
  const double step = nominal_ * (1.0 + correction);
  ratio_.store(step, std::memory_order_relaxed);

  for (size_t k = 0; k < frames; ++k) {
    while (frac_ >= 1.0) {
      if (!TakeFrame()) {
        underruns_.fetch_add(1, std::memory_order_relaxed);
        running_ = false;
        std::fill(out + 2 * k, out + frames * 2, 0.0f);
        return;
      }
      frac_ -= 1.0;
    }
    const auto t = float(frac_);
    for (int c = 0; c < 2; ++c) {
      const float x0 = history_[0][c], x1 = history_[1][c], x2 = history_[2][c], x3 = history_[3][c];
      // Catmull-Rom between x1 and x2
      const float c1 = 0.5f * (x2 - x0);
      const float c2 = x0 - 2.5f * x1 + 2.0f * x2 - 0.5f * x3;
      const float c3 = 0.5f * (x3 - x0) + 1.5f * (x1 - x2);
      out[2 * k + c] = ((c3 * t + c2) * t + c1) * t + x1;
    }
    frac_ += step;
  }
}

double DriftResampler::readPosition() const {
  if (!running_) return -1;
  return double(taken_.load(std::memory_order_relaxed)) - (kTaps - 1) + frac_;
}

}  // namespace engine
