#include "engine/ui/collider.h"

#include "engine/core/node.h"

namespace engine {

bool Collider::Contains(Vec2 world) const { return ContainsLocal(node().WorldToLocal(world) - LocalCenter()); }

Vec2 Collider::WorldCenter() const { return node().LocalToWorld(LocalCenter()); }

}  // namespace engine
