/*
 * Writes the blended position to the node, x and y alike.
 */
#include "engine/ui/tween_position.h"

#include "engine/core/node.h"

namespace engine {

void TweenPosition::Apply(float t) { node().localPosition = {Lerp(from.x, to.x, t), Lerp(from.y, to.y, t)}; }

}  // namespace engine
