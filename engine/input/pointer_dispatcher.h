#pragma once
// Turns the frame's pointer events into the PointerHandler notifications of the components on
// the node whose hit area is under the pointer (see pointer_handler.h). A press that lands on
// the immediate-mode GUI is left to it. Engine-internal; main thread, once per frame.
#include <functional>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/input.h"

namespace engine {

class Node;

class PointerDispatcher {
 public:
  // Pointer travel (UI pixels) beyond which a release is no longer a click.
  float clickThreshold = 10;
  // Longest time between two clicks that make a double click (unscaled seconds).
  double doubleClickSeconds = 0.35;

  // `overGui` tells whether a point (UI pixels) lies on a GUI control.
  void Dispatch(const std::vector<PointerEvent>& events, const std::function<bool(Vec2)>& overGui = {});
  // The node held by the pointer, or nullptr.
  Node* pressedNode() const;
  void Reset();

 private:
  void Down(Vec2 p, const std::function<bool(Vec2)>& overGui);
  void Move(Vec2 p);
  void Up(Vec2 p);
  void FlushDrag();
  bool PressedAlive() const;

  Node* pressed_ = nullptr;
  Vec2 last_;
  float travelled_ = 0;
  Vec2 pendingDrag_;
  Node* lastClick_ = nullptr;
  double lastClickTime_ = -1;
};

}  // namespace engine
