#include "engine/audio/echo.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr float kDelayLeftSeconds = 0.300f;
constexpr float kDelayRightSeconds = 0.320f;
constexpr float kMaxFeedback = 0.85f;
constexpr float kWetLevel = 0.5f;
constexpr double kDampHz = 5000.0;

}  // namespace

void Echo::Prepare(float sampleRate) {
  sampleRate = std::clamp(sampleRate, 8000.0f, 192000.0f);
  delayL_ = int(kDelayLeftSeconds * sampleRate);
  delayR_ = int(kDelayRightSeconds * sampleRate);
  size_ = 1;
  while (size_ <= std::max(delayL_, delayR_)) size_ <<= 1;
  lineL_ = std::make_unique<float[]>(size_);
  lineR_ = std::make_unique<float[]>(size_);
  dampK_ = float(1.0 - std::exp(-2.0 * std::numbers::pi * kDampHz / sampleRate));
  Reset();
}

void Echo::Reset() noexcept {
  std::fill_n(lineL_.get(), size_, 0.0f);
  std::fill_n(lineR_.get(), size_, 0.0f);
  write_ = 0;
  dampL_ = dampR_ = 0;
}

void Echo::Process(float* left, float* right, int frames, SmoothedValue::Ramp amount) noexcept {
  const int mask = size_ - 1;
  if (amount.from == 0.0f && amount.to == 0.0f) {
    // Off: the line keeps the dry signal, so switching on gives repeats of what just played.
    for (int i = 0; i < frames; ++i) {
      lineL_[write_] = left[i];
      lineR_[write_] = right[i];
      write_ = (write_ + 1) & mask;
    }
    dampL_ = dampR_ = 0;
    return;
  }
  for (int i = 0; i < frames; ++i) {
    const float a = amount.At(i, frames);
    const float fb = kMaxFeedback * std::sqrt(a);
    const float wet = kWetLevel * a;
    const float dl = lineL_[(write_ - delayL_) & mask];
    const float dr = lineR_[(write_ - delayR_) & mask];
    dampL_ += dampK_ * (dl - dampL_);
    dampR_ += dampK_ * (dr - dampR_);
    lineL_[write_] = left[i] + fb * dampL_;
    lineR_[write_] = right[i] + fb * dampR_;
    write_ = (write_ + 1) & mask;
    left[i] += wet * dl;
    right[i] += wet * dr;
  }
}

}  // namespace engine
