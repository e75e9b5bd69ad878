/*
 * Places a node, and sizes its widget if it has one, from edges measured against target
 * rectangles. Apply works in world space to find each edge, converts the pair into the parent's
 * space, then writes size and position, horizontal axis before vertical so that a height derived
 * from the width is ready. LayoutPass decides whether Apply runs at all.
 */
#include "engine/ui/anchor.h"

#include <cmath>

#include "engine/core/node.h"
#include "engine/core/scene_runtime.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/widget.h"

namespace engine {
namespace {

Rect TargetRect(Node* target) {
  if (!target) return UiCanvas::RootRect();
  // Checked before the first dereference, since a target may be destroyed while an edge still
  // points to it.
  if (!SceneRuntime::IsAlive(target)) return UiCanvas::RootRect();
  if (const Widget* w = target->GetComponent<Widget>()) return w->WorldRect();
  const Vec2 p = target->WorldPosition();
  // A node without a widget is a point, so only the edge's absolute offset matters.
  return {p.x, p.y, 0, 0};
}

float EdgeX(const AnchorEdge& e) {
  // With a target at x 100, width 200, relative 0.5 and absolute 10, the edge lies at 100 + 100 +
  // 10 = 210.
  const Rect r = TargetRect(e.target);
  return r.x + r.width * e.relative + e.absolute;
}

float EdgeY(const AnchorEdge& e) {
  const Rect r = TargetRect(e.target);
  return r.y + r.height * e.relative + e.absolute;
}

}  // namespace

void Anchor::SetRelative(Node* target, float l, float b, float r, float t) {
  left = {true, target, l, 0};
  bottom = {true, target, b, 0};
  right = {true, target, r, 0};
  top = {true, target, t, 0};
}

void Anchor::LayoutPass() {
  if (updateMode == UpdateMode::OnResize && appliedGeneration_ == UiCanvas::Generation()) return;
  Apply();
}

void Anchor::Apply() {
  appliedGeneration_ = UiCanvas::Generation();
  Node& n = node();
  Widget* w = n.GetComponent<Widget>();
  const Rect current = w ? w->WorldRect() : Rect{n.WorldPosition().x, n.WorldPosition().y, 0, 0};
  const bool horizontal = left.enabled || right.enabled;
  const bool vertical = bottom.enabled || top.enabled;
  if (!horizontal && !vertical) return;

  const Node* parent = n.parent();
  auto toLocal = [parent](Vec2 p) { return parent ? parent->WorldToLocal(p) : p; };
  const Vec2 s = n.localScale;
  const Vec2 pivot = w ? w->pivot : Vec2{0.5f, 0.5f};

  if (horizontal) {
    float l = current.x, r = current.xMax();
    if (left.enabled) l = EdgeX(left);
    if (right.enabled) r = EdgeX(right);
    if (left.enabled && !right.enabled) r = l + current.width;
    if (right.enabled && !left.enabled) l = r - current.width;
    const float lo = toLocal({l, current.y}).x, hi = toLocal({r, current.y}).x;
    // Width is kept in the node's own space, so its scale is divided out; a zero scale leaves the
    // width alone.
    if (w && s.x != 0) w->width = (hi - lo) / s.x;
    // The position is that of the pivot: lo 10, hi 110 and pivot 0.5 give 60.
    n.localPosition.x = lo + pivot.x * (hi - lo);
  }
  float height = current.height;
  if (w && w->aspectMode == AspectMode::BasedOnWidth && horizontal) {
    // The height follows the new width; a single vertical edge then places it.
    w->ApplyAspect();
    height = w->height * std::fabs(n.WorldScale().y);
  }
  if (vertical) {
    float b = current.y, t = current.yMax();
    if (bottom.enabled) b = EdgeY(bottom);
    if (top.enabled) t = EdgeY(top);
    if (bottom.enabled && !top.enabled) t = b + height;
    if (top.enabled && !bottom.enabled) b = t - height;
    const float lo = toLocal({current.x, b}).y, hi = toLocal({current.x, t}).y;
    if (w && s.y != 0) w->height = (hi - lo) / s.y;
    n.localPosition.y = lo + pivot.y * (hi - lo);
    // Skipped when horizontal edges are set, as they have already decided the width.
    if (w && w->aspectMode == AspectMode::BasedOnHeight && !horizontal) w->ApplyAspect();
  }
}

}  // namespace engine
