#pragma once
// A parameter that glides towards its target so a jump in a control becomes a short ramp
// (no clicks, no zipper noise). Advanced once per block on the audio thread; within the block
// the caller interpolates linearly from `from` to `to`.
#include <cmath>

namespace engine {

class SmoothedValue {
 public:
  struct Ramp {
    float from;
    float to;
    bool constant() const { return from == to; }
    float At(int i, int frames) const { return from + (to - from) * (float(i + 1) / float(frames)); }
  };

  // audio thread
  void Reset(float value) noexcept { current_ = target_ = value; }
  // audio thread: `seconds` is the time constant of the glide.
  Ramp Advance(float target, int frames, float sampleRate, float seconds = 0.01f) noexcept {
    target_ = target;
    const float from = current_;
    if (current_ != target_) {
      const float k = 1.0f - std::exp(-float(frames) / (seconds * sampleRate));
      current_ += (target_ - current_) * k;
      if (std::fabs(target_ - current_) < 1e-5f) current_ = target_;
    }
    return Ramp{from, current_};
  }
  float current() const noexcept { return current_; }
  bool settled() const noexcept { return current_ == target_; }

 private:
  float current_ = 0;
  float target_ = 0;
};

}  // namespace engine
