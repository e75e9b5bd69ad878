/*
 * Shows a value from 0 to 1 by resizing a foreground widget and moving a thumb node. Both setters
 * clamp and store the value, then redraw through the virtual UpdateVisuals, and only SetValue
 * tells the listeners. All placement is measured from the foreground's full rectangle, which is
 * captured before the first placement changes the widget.
 */
#include "engine/ui/progress_bar.h"

#include "engine/core/node.h"
#include "engine/ui/widget.h"

namespace engine {

void ProgressBar::SetValue(float v) {
  v = Clamp01(v);
  // An equal value returns without redrawing, so code that changes something else about the bar
  // has to call UpdateVisuals itself.
  if (v == value_) return;
  value_ = v;
  UpdateVisuals();
  onChange.Raise(value_);
}

void ProgressBar::SetValueSilently(float v) {
  value_ = Clamp01(v);
  UpdateVisuals();
}

Rect ProgressBar::ForegroundFull() {
  if (!foreground) return {};
  // PlaceForeground resizes this same widget, so measuring it again would take a part-filled bar
  // for the full one. Only a different foreground is measured afresh.
  if (!foregroundFull_ || capturedFor_ != foreground) {
    const Rect r = foreground->LocalRect();
    const Vec2 p = foreground->node().localPosition;
    const Vec2 s = foreground->node().localScale;
    foregroundFull_ = Rect{p.x + r.x * s.x, p.y + r.y * s.y, r.width * s.x, r.height * s.y};
    capturedFor_ = foreground;
  }
  return *foregroundFull_;
}

Rect ProgressBar::WorldTrack() {
  if (const Widget* w = node().GetComponent<Widget>()) return w->WorldRect();
  if (!foreground) return {};
  const Rect f = ForegroundFull();
  const Node* parent = foreground->node().parent();
  auto toWorld = [&](Vec2 p) { return parent ? parent->LocalToWorld(p) : p; };
  const Vec2 a = toWorld({f.x, f.y}), b = toWorld({f.xMax(), f.yMax()});
  // The edges are sorted because a parent with a negative scale swaps the two corners.
  return Rect::FromEdges(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

void ProgressBar::PlaceForeground(float from, float to) {
  if (!foreground) return;
  const Rect f = ForegroundFull();
  Node& n = foreground->node();
  const Vec2 s = n.localScale;
  // Mirrors the span for the reversed directions: 0 to 0.3 becomes 0.7 to 1.
  if (inverted()) {
    const float a = 1 - to, b = 1 - from;
    from = a;
    to = b;
  }
  if (horizontal()) {
    const float left = f.x + f.width * from;
    const float w = f.width * (to - from);
    // The widget's size is in its own units and the position in its parent's, so the scale is
    // divided out of the width only. With a full rectangle at x 10, 100 wide, scale 2 and pivot
    // 0.5, a half-full bar gets width 25 and position 10 + 0.5 * 50 = 35.
    foreground->width = s.x != 0 ? w / s.x : 0;
    n.localPosition.x = left + foreground->pivot.x * w;
  } else {
    const float bottom = f.y + f.height * from;
    const float h = f.height * (to - from);
    foreground->height = s.y != 0 ? h / s.y : 0;
    n.localPosition.y = bottom + foreground->pivot.y * h;
  }
}

void ProgressBar::PlaceThumb(float fraction) {
  if (!thumb) return;
  const Rect t = WorldTrack();
  if (inverted()) fraction = 1 - fraction;
  Vec2 p = thumb->WorldPosition();
  if (horizontal()) {
    p.x = t.x + t.width * fraction;
  } else {
    p.y = t.y + t.height * fraction;
  }
  thumb->SetWorldPosition(p);
}

void ProgressBar::UpdateVisuals() {
  PlaceForeground(0, value_);
  PlaceThumb(value_);
}

}  // namespace engine
