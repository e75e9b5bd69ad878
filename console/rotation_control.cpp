/*
 * Straightens the node a single time; later rotations are left alone.
 */
#include "console/rotation_control.h"

#include "engine/core/node.h"

namespace console {

void RotationControl::Awake() {
  Invoke([this] { node().localRotation = 0; }, 1.0);
}

}  // namespace console
