#pragma once
// Slides its node's local position from `from` to `to` (UI pixels in the parent's space).
#include "engine/core/math.h"
#include "engine/ui/tweener.h"

namespace engine {

class TweenPosition : public Tweener {
 public:
  Vec2 from;
  Vec2 to;

 protected:
  void Apply(float t) override;
};

}  // namespace engine
