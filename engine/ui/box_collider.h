#pragma once
// A rectangular hit area. A zero size takes the rectangle of the widget on the same node.
#include "engine/ui/collider.h"

namespace engine {

class BoxCollider : public Collider {
 public:
  Vec2 size{0, 0};

  Vec2 EffectiveSize() const;

 protected:
  bool ContainsLocal(Vec2 local) const override;
  Vec2 LocalCenter() const override;
};

}  // namespace engine
