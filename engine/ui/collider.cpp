#include "engine/ui/collider.h"

#include "engine/core/node.h"

namespace engine {

bool Collider::Contains(Vec2 world) const {
  // A node scaled to nothing on an axis covers no area (its inverse transform would map every
  // point onto its centre).
  const Vec2 scale = node().WorldScale();
  if (scale.x == 0 || scale.y == 0) return false;
  return ContainsLocal(node().WorldToLocal(world) - LocalCenter());
}

Vec2 Collider::WorldCenter() const { return node().LocalToWorld(LocalCenter()); }

}  // namespace engine
