/*
 * Reads the canvas size afresh on each pass, so calling LayoutPass again after a resize refits
 * node and widget.
 */
#include "engine/ui/ui_root.h"

#include "engine/core/node.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/widget.h"

namespace engine {

void UiRoot::Awake() {
  if (!node().GetComponent<Widget>()) node().AddComponent<Widget>();
  LayoutPass();
}

void UiRoot::LayoutPass() {
  const Vec2 size = UiCanvas::Size();
  // An 800 by 600 area puts the node at (400, 300).
  node().SetWorldPosition(size * 0.5f);
  if (Widget* w = node().GetComponent<Widget>()) {
    w->pivot = {0.5f, 0.5f};
    w->SetSize(size.x, size.y);
  }
}

}  // namespace engine
