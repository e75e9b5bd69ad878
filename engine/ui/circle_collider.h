#pragma once
// A circular hit area: `radius` in the node's own space (scaled with the node).
#include "engine/ui/collider.h"

namespace engine {

class CircleCollider : public Collider {
 public:
  float radius = 50;

 protected:
  bool ContainsLocal(Vec2 local) const override { return local.x * local.x + local.y * local.y <= radius * radius; }
};

}  // namespace engine
