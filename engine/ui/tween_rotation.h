#pragma once
// Turns its node from `from` to `to` degrees (counter-clockwise; 360 for a full turn).
#include "engine/ui/tweener.h"

namespace engine {

class TweenRotation : public Tweener {
 public:
  float from = 0;
  float to = 0;

 protected:
  void Apply(float t) override;
};

}  // namespace engine
