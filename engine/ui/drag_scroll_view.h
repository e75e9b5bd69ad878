#pragma once
// Lets a list entry drag the list it is in: presses and drags on this node's hit area go to
// `scrollView` (found among the parents at Start when not set). Main thread.
#include "engine/core/component.h"
#include "engine/input/pointer_handler.h"

namespace engine {

class Node;
class ScrollView;

class DragScrollView : public Component, public PointerHandler {
 public:
  ScrollView* scrollView = nullptr;

  void Start() override;
  void OnPress(bool pressed) override;
  void OnDrag(Vec2 delta) override;

 private:
  ScrollView* Target();
  ScrollView* resolved_ = nullptr;
  const Node* resolvedNode_ = nullptr;
};

}  // namespace engine
