#pragma once
// An animation of one property from `from` to `to` over `duration` seconds. The tween keeps a
// factor between 0 (from) and 1 (to): PlayForward() runs it towards 1 and PlayReverse() towards
// 0, each from wherever it is now. Reaching the end stops it (style Once) and raises onFinished;
// Loop starts again at the beginning and PingPong turns round, both raising onFinished at each
// end. A tween that has not been played leaves its property alone. Time is unscaled unless
// `ignoreTimeScale` is false. Main thread.
#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {

class Tweener : public Component {
 public:
  enum class Method { Linear, EaseIn, EaseOut, EaseInOut };
  enum class Style { Once, Loop, PingPong };

  float duration = 1;
  Method method = Method::Linear;
  Style style = Style::Once;
  bool ignoreTimeScale = true;
  Event<> onFinished;

  void PlayForward() { Play(true); }
  void PlayReverse() { Play(false); }
  void Play(bool forward);
  void Stop() { playing_ = false; }
  // Sets the factor (and the property to match) without playing.
  void ResetToBeginning() { Sample(0); }
  void Sample(float factor);

  float factor() const { return factor_; }
  bool isPlaying() const { return playing_; }
  bool forward() const { return forward_; }

  void Update() override;

  // The curve: 0 -> 0, 1 -> 1.
  static float Ease(Method method, float t);

 protected:
  virtual void Apply(float easedFactor) = 0;

 private:
  float factor_ = 0;
  bool forward_ = true;
  bool playing_ = false;
};

}  // namespace engine
