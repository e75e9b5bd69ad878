/*
 * Blends the x and y scale separately and writes both together.
 */
#include "engine/ui/tween_scale.h"

#include "engine/core/node.h"

namespace engine {

void TweenScale::Apply(float t) { node().localScale = {Lerp(from.x, to.x, t), Lerp(from.y, to.y, t)}; }

}  // namespace engine
