#include "engine/ui/anchor.h"

#include "engine/core/node.h"
#include "engine/core/scene_runtime.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/widget.h"

namespace engine {
namespace {

Rect TargetRect(Node* target) {
  if (!target) return UiCanvas::RootRect();
  if (!SceneRuntime::IsAlive(target)) return UiCanvas::RootRect();
  if (const Widget* w = target->GetComponent<Widget>()) return w->WorldRect();
  const Vec2 p = target->WorldPosition();
  return {p.x, p.y, 0, 0};
}

float EdgeX(const AnchorEdge& e) {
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

  float l = current.x, r = current.xMax(), b = current.y, t = current.yMax();
  if (left.enabled) l = EdgeX(left);
  if (right.enabled) r = EdgeX(right);
  if (left.enabled && !right.enabled) r = l + current.width;
  if (right.enabled && !left.enabled) l = r - current.width;
  if (bottom.enabled) b = EdgeY(bottom);
  if (top.enabled) t = EdgeY(top);
  if (bottom.enabled && !top.enabled) t = b + current.height;
  if (top.enabled && !bottom.enabled) b = t - current.height;

  const Node* parent = n.parent();
  const Vec2 lo = parent ? parent->WorldToLocal({l, b}) : Vec2{l, b};
  const Vec2 hi = parent ? parent->WorldToLocal({r, t}) : Vec2{r, t};
  const Vec2 s = n.localScale;
  const Vec2 pivot = w ? w->pivot : Vec2{0.5f, 0.5f};
  if (horizontal) {
    const float width = hi.x - lo.x;
    if (w && s.x != 0) w->width = width / s.x;
    n.localPosition.x = lo.x + pivot.x * width;
  }
  if (vertical) {
    const float height = hi.y - lo.y;
    if (w && s.y != 0) w->height = height / s.y;
    n.localPosition.y = lo.y + pivot.y * height;
  }
}

}  // namespace engine
