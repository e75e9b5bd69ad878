/*
 * Moves a factor between 0 and 1 by the frame time, bends it with Ease and passes the result to
 * the subclass's Apply. Playing and resetting both go through Sample, which keeps factor and
 * property in step.
 */
#include "engine/ui/tweener.h"

#include <cmath>
#include <numbers>

#include "engine/core/math.h"
#include "engine/core/time.h"

namespace engine {

float Tweener::Ease(Method method, float t) {
  t = Clamp01(t);
  constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;
  switch (method) {
    case Method::Linear:
      return t;
    case Method::EaseIn:
      return 1 - std::sin(0.5f * std::numbers::pi_v<float> * (1 - t));
    case Method::EaseOut:
      return std::sin(0.5f * std::numbers::pi_v<float> * t);
    case Method::EaseInOut:
      // The slope is zero at both ends; t = 0.25 gives about 0.09.
      return t - std::sin(t * kTwoPi) / kTwoPi;
  }
  return t;
}

void Tweener::Play(bool forward) {
  forward_ = forward;
  playing_ = true;
}

void Tweener::Sample(float factor) {
  factor_ = Clamp01(factor);
  Apply(Ease(method, factor_));
}

void Tweener::Update() {
  if (!playing_) return;
  const double dt = ignoreTimeScale ? Time::unscaledDeltaTime : Time::deltaTime;
  // Without a positive duration, one update covers the whole way.
  const float step = duration > 0 ? static_cast<float>(dt / duration) : 1.f;
  float f = factor_ + (forward_ ? step : -step);
  // Steps that add up to the duration finish it despite rounding.
  constexpr float kEpsilon = 1e-5f;
  if (forward_ && f > 1 - kEpsilon && f < 1) f = 1;
  if (!forward_ && f < kEpsilon && f > 0) f = 0;
  bool finished = false;
  if (f >= 1 || f <= 0) {
    finished = true;
    switch (style) {
      case Style::Once:
        f = Clamp01(f);
        playing_ = false;
        break;
      case Style::Loop:
        // 1.25 becomes 0.25, and -0.25 becomes 0.75.
        f = f - std::floor(f);  // past either end: back from the other one
        break;
      case Style::PingPong:
        // The overshoot is reflected, 1.1 to 0.9; the clamp catches steps longer than the whole
        // range.
        f = f >= 1 ? 2 - f : -f;
        forward_ = !forward_;
        f = Clamp01(f);
        break;
    }
  }
  Sample(f);
  // Raised last, so a handler sees the final value and can call Play again.
  if (finished) onFinished.Raise();
}

}  // namespace engine
