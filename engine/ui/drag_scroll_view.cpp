#include "engine/ui/drag_scroll_view.h"

#include "engine/core/node.h"
#include "engine/core/scene_runtime.h"
#include "engine/ui/scroll_view.h"

namespace engine {

void DragScrollView::Start() { Target(); }

// The list may be destroyed before its entries: remember its node and check that it still lives.
ScrollView* DragScrollView::Target() {
  if (resolved_ && resolved_ == scrollView) {
    if (SceneRuntime::IsAlive(resolvedNode_) && !resolved_->isDestroyed()) return resolved_;
    scrollView = nullptr;
  }
  if (!scrollView && node().parent()) scrollView = node().parent()->GetComponentInParent<ScrollView>();
  resolved_ = scrollView;
  resolvedNode_ = scrollView ? &scrollView->node() : nullptr;
  return scrollView;
}

void DragScrollView::OnPress(bool pressed) {
  if (ScrollView* s = Target()) s->Press(pressed);
}

void DragScrollView::OnDrag(Vec2 delta) {
  if (ScrollView* s = Target()) s->Drag(delta);
}

}  // namespace engine
