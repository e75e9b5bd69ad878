#pragma once
// A scrolling list: every child of this node is content, moved together when the list is
// dragged (here or through a DragScrollView on an entry). The view is the rectangle `viewSize`
// centred on this node (zero: the widget on this node); content outside it is clipped and not
// hit. The content is kept inside the view: a list shorter than the view sits at its top (or left).
// Main thread.
#include <optional>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/input/pointer_handler.h"
#include "engine/ui/rect.h"

namespace engine {

class Node;
class ScrollBar;

class ScrollView : public Component, public PointerHandler {
 public:
  enum class Movement { Horizontal, Vertical, Unrestricted };

  Movement movement = Movement::Vertical;
  Vec2 viewSize{0, 0};
  bool clipContent = true;
  // After a release the list glides on and slows down by `momentumDamping` per second.
  bool momentum = true;
  float momentumDamping = 8;
  ScrollBar* horizontalScrollBar = nullptr;
  ScrollBar* verticalScrollBar = nullptr;

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnPress(bool pressed) override { Press(pressed); }
  void OnDrag(Vec2 delta) override { Drag(delta); }

  void Press(bool pressed);
  // Moves the content by a pointer movement in UI pixels (only along `movement`).
  void Drag(Vec2 delta);
  // Moves the content by a world-space offset, then keeps it inside the view.
  void MoveContent(Vec2 delta);
  void RestrictWithinBounds();
  // Content back to its start: top edge on the view's top, left edge on the view's left.
  void ResetPosition();
  // Scroll bars show the scroll position and the visible share of the content.
  void UpdateScrollbars();
  // Scrolls to a fraction of the scroll range: 0 top (left), 1 bottom (right).
  void SetDragAmount(float horizontal, float vertical);

  // In this node's space.
  Rect ViewRect() const;
  Rect WorldViewRect() const;
  std::optional<Rect> ContentBounds() const;
  Vec2 velocity() const { return velocity_; }

 private:
  Vec2 Restriction() const;
  void Shift(Vec2 localDelta);
  void HookScrollBar(ScrollBar* bar, bool vertical);

  Subscription barHooks_[2];  // horizontal, vertical
  bool pressed_ = false;
  bool updatingBars_ = false;
  Vec2 velocity_;
  Vec2 frameDrag_;
  long lastDragFrame_ = -1;
};

}  // namespace engine
