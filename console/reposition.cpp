/*
 * Sets the width of the node's widget once, leaving its height alone.
 */
#include "console/reposition.h"

#include "engine/core/node.h"
#include "engine/ui/panel.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/widget.h"

namespace console {

void Reposition::Awake() {
  Invoke([this] { Apply(); }, kDelay);
}

void Reposition::Apply() {
  auto* widget = GetComponent<engine::Widget>();
  if (!widget) return;
  float width = engine::UiCanvas::Size().x;
  // The search starts at the parent, so an engine::Panel on this node itself does not count.
  for (engine::Node* n = node().parent(); n; n = n->parent()) {
    if (!n->GetComponent<engine::Panel>()) continue;
    if (auto* panel = n->GetComponent<engine::Widget>()) width = panel->width;
    break;
  }
  widget->width = width;
}

}  // namespace console
