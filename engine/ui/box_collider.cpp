/*
 * Resolves the hit rectangle from an explicit size or the node's widget, then tests points given
 * relative to its centre.
 */
#include "engine/ui/box_collider.h"

#include <cmath>

#include "engine/core/node.h"
#include "engine/ui/widget.h"

namespace engine {

Vec2 BoxCollider::EffectiveSize() const {
  // One positive axis is enough to count as explicit: {40, 0} stays 40 by 0.
  if (size.x > 0 || size.y > 0) return size;
  if (const Widget* w = node().GetComponent<Widget>()) return {w->width, w->height};
  return {0, 0};
}

Vec2 BoxCollider::LocalCenter() const {
  if (size.x > 0 || size.y > 0) return center;
  if (const Widget* w = node().GetComponent<Widget>()) return w->LocalCenter() + center;
  return center;
}

bool BoxCollider::ContainsLocal(Vec2 local) const {
  const Vec2 s = EffectiveSize();
  return std::fabs(local.x) <= s.x / 2 && std::fabs(local.y) <= s.y / 2;
}

}  // namespace engine
