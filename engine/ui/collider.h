#pragma once
// A hit area on a node: where the pointer can press, click and drag the node. Disabled colliders
// (SetEnabled(false)) are never hit. `center` is an offset in the node's own space. Main thread.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Collider : public Component {
 public:
  Vec2 center{0, 0};

  // True when the world point (UI pixels) lies inside the hit area.
  bool Contains(Vec2 world) const;
  Vec2 WorldCenter() const;

 protected:
  // `local` is relative to the area's own centre, in the node's space.
  virtual bool ContainsLocal(Vec2 local) const = 0;
  // Centre of the area in the node's space.
  virtual Vec2 LocalCenter() const { return center; }
};

}  // namespace engine
