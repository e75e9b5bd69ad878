#pragma once
// Holds edges of the widget on this node to another widget's edges (or the UI root's): each edge
// sits at `relative` x the target's width (left/right) or height (bottom/top) from the target's
// left or bottom edge, plus `absolute` UI pixels. With both edges of an axis set the widget is
// stretched; with one it keeps its size and moves. Applied by the layout pass at the start of
// every frame and before drawing (or only when the window size changes, in OnResize mode).
// Main thread; parent nodes are assumed not rotated.
#include "engine/core/component.h"

namespace engine {

class Node;

struct AnchorEdge {
  bool enabled = false;
  Node* target = nullptr;  // nullptr: the UI root
  float relative = 0;
  float absolute = 0;
};

class Anchor : public Component {
 public:
  enum class UpdateMode { OnResize, EveryFrame };

  AnchorEdge left, right, bottom, top;
  UpdateMode updateMode = UpdateMode::EveryFrame;

  // All four edges to fractions of `target` (nullptr: the UI root), no pixel offsets.
  void SetRelative(Node* target, float leftFraction, float bottomFraction, float rightFraction, float topFraction);
  // Covers `target` (nullptr: the UI root) exactly.
  void Stretch(Node* target = nullptr) { SetRelative(target, 0, 0, 1, 1); }

  void Apply();
  // Called by the layout pass.
  void LayoutPass();

 private:
  int appliedGeneration_ = -1;
};

}  // namespace engine
