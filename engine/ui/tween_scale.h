#pragma once
// Scales its node's local scale from `from` to `to`.
#include "engine/core/math.h"
#include "engine/ui/tweener.h"

namespace engine {

class TweenScale : public Tweener {
 public:
  Vec2 from{1, 1};
  Vec2 to{1, 1};

 protected:
  void Apply(float t) override;
};

}  // namespace engine
