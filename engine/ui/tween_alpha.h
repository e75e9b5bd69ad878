#pragma once
// Fades the alpha of the panel on its node, else of the widget on its node, from `from` to `to`.
#include "engine/ui/tweener.h"

namespace engine {

class TweenAlpha : public Tweener {
 public:
  float from = 1;
  float to = 1;

 protected:
  void Apply(float t) override;
};

}  // namespace engine
