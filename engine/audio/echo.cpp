/*
 * Adds delayed repeats to a stereo block, with a ring buffer and a one-pole low-pass in the
 * feedback path of each channel. Both lines share one write index, which carries over between
 * blocks together with the filter states. Prepare has to come before Process, as it allocates the
 * lines and sets the size the index mask is derived from.
 */
#include "engine/audio/echo.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/audio/dsp_target.h"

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
  // The size must exceed the longer delay, or a read would land on the slot about to be written.
  // At 44100 Hz the delays are about 13230 and 14112 frames, giving 16384.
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

AUDIO_DSP_CLONES void Echo::Process(float* left, float* right, int frames, SmoothedValue::Ramp amount) noexcept {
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
  // Feedback follows the square root of the amount, so short tails come early on the knob.
  const float inv = 1.0f / float(frames);
  // An amount of 0.25 gives a feedback of 0.425 but a wet level of only 0.125.
  const float fb0 = kMaxFeedback * std::sqrt(amount.from), fb1 = kMaxFeedback * std::sqrt(amount.to);
  const float dfb = (fb1 - fb0) * inv, dwet = kWetLevel * (amount.to - amount.from) * inv;
  float fb = fb0, wet = kWetLevel * amount.from;
  float* lineL = lineL_.get();
  float* lineR = lineR_.get();
  float dampL = dampL_, dampR = dampR_;
  for (int i = 0; i < frames; ++i) {
    fb += dfb, wet += dwet;
    // The difference may be negative; the mask wraps it because the size is a power of two. With
    // 16384 slots, index 0 minus 13230 reads slot 3154.
    const float dl = lineL[(write_ - delayL_) & mask];
    const float dr = lineR[(write_ - delayR_) & mask];
    dampL += dampK_ * (dl - dampL);
    dampR += dampK_ * (dr - dampR);
    // Only the feedback is damped, while the output takes the raw delayed sample, so the first
    // repeat keeps its highs and later ones lose more on each pass.
    lineL[write_] = left[i] + fb * dampL;
    lineR[write_] = right[i] + fb * dampR;
    write_ = (write_ + 1) & mask;
    left[i] += wet * dl;
    right[i] += wet * dr;
  }
  dampL_ = dampL, dampR_ = dampR;
}

}  // namespace engine
