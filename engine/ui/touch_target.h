#pragma once
// Where a finger would touch a node, and whether it can: the centre of the node's hit area (else
// of its widget, else its position) in this frame's layout, whether or not a frame was drawn, and
// what the pointer's own hit test finds at that point. Scripts aim their taps with it, so that a
// scripted tap reaches only what a person could touch. Main thread.
#include <string>

#include "engine/core/math.h"

namespace engine {

class Node;

class TouchTarget {
 public:
  // Lays the interface out as it stands now, then gives the node's centre (UI pixels).
  static Vec2 CenterOf(const Node& node);
  // Empty when a press at `point` reaches `node`: its own hit area or one of its children's, or,
  // for a node without a hit area of its own, a parent's. Otherwise why not: "is not on screen
  // (…)" or "is covered by 'PATH'".
  static std::string Obstacle(const Node& node, Vec2 point);
};

}  // namespace engine
