/*
 * Picks the point a finger would aim at and asks the pointer's hit test what lies there. CenterOf
 * applies the layout before measuring; Obstacle makes no such call itself, so the point should
 * come from CenterOf first.
 */
#include "engine/ui/touch_target.h"

#include "engine/core/node.h"
#include "engine/gui/gui.h"
#include "engine/ui/collider.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_tree.h"
#include "engine/ui/widget.h"

namespace engine {
namespace {

// A node counts as within itself.
bool IsWithin(const Node& node, const Node& ancestor) {
  for (const Node* n = &node; n; n = n->parent())
    if (n == &ancestor) return true;
  return false;
}

bool HasHitArea(const Node& node) {
  for (const Collider* c : node.GetComponents<Collider>())
    if (c->enabled()) return true;
  return false;
}

}  // namespace

Vec2 TouchTarget::CenterOf(const Node& node) {
  UiTree::ApplyLayout();
  if (const Collider* c = node.GetComponent<Collider>()) return c->WorldCenter();
  if (const Widget* w = node.GetComponent<Widget>()) return w->WorldCenter();
  return node.WorldPosition();
}

std::string TouchTarget::Obstacle(const Node& node, Vec2 point) {
  if (!node.activeInHierarchy()) return "is not on screen (it or a parent is inactive)";
  if (!UiCanvas::RootRect().Contains(point))
    return "is not on screen (its centre " + std::to_string(int(point.x)) + ", " + std::to_string(int(point.y)) +
           " is outside the window)";
  if (Gui::IsOver(UiCanvas::UiToWindow(point))) return "is covered by a debug window";
  const Collider* hit = UiTree::HitTest(point);
  const bool ownArea = HasHitArea(node);
  // With no hit, a node that has its own area must be clipped here; one without has nothing
  // covering it.
  if (!hit) return ownArea ? "is not on screen (outside the view that clips it)" : "";
  const Node& under = hit->node();
  // A label without a collider is reached through its button, but a button with its own collider
  // is covered when its parent's is hit.
  if (IsWithin(under, node) || (!ownArea && IsWithin(node, under))) return "";
  return "is covered by '" + under.Path() + "'";
}

}  // namespace engine
