/*
 * Blends the angles as plain numbers, so 0 to 360 turns fully.
 */
#include "engine/ui/tween_rotation.h"

#include "engine/core/math.h"
#include "engine/core/node.h"

namespace engine {

void TweenRotation::Apply(float t) { node().localRotation = Lerp(from, to, t); }

}  // namespace engine
