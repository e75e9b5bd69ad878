/*
 * Scrolls by changing the local positions of the node's direct children. No scroll offset is
 * stored, so the position is measured anew from the bounds of the enabled widgets below the node.
 * A drag, a glide step and a change of a scroll bar shift the children, pull them back inside the
 * view and then write the result to the bars. The bars call back into the list, and updatingBars_
 * breaks that circle. Drag also leaves a velocity, which Update spends after the release.
 */
#include "engine/ui/scroll_view.h"

#include <cmath>

#include "engine/core/node.h"
#include "engine/core/scene_runtime.h"
#include "engine/core/time.h"
#include "engine/ui/scroll_bar.h"
#include "engine/ui/widget.h"

namespace engine {
namespace {

// Starts at the children, so a widget on the root itself is not content. An inactive child hides
// its whole subtree, while a disabled widget is skipped alone and its children still count.
void CollectBounds(const Node& root, const Node& n, std::optional<Rect>& out) {
  for (const auto& child : n.children()) {
    if (!child->activeSelf() || child->isDestroyed()) continue;
    for (const Widget* w : child->GetComponents<Widget>()) {
      if (!w->enabled()) continue;
      for (const Vec2& corner : w->WorldCorners()) {
        const Vec2 p = root.WorldToLocal(corner);
        // A point-sized rectangle: the first corner starts the box, so the root's origin is not
        // drawn into it.
        const Rect r{p.x, p.y, 0, 0};
        out = out ? out->Union(r) : r;
      }
    }
    CollectBounds(root, *child, out);
  }
}

}  // namespace

void ScrollView::Start() {
  HookScrollBar(horizontalScrollBar, false);
  HookScrollBar(verticalScrollBar, true);
  UpdateScrollbars();
}

void ScrollView::HookScrollBar(ScrollBar* bar, bool vertical) {
  if (!bar) return;
  barHooks_[vertical ? 1 : 0] = bar->onChange.Subscribe([this, bar, vertical](float value) {
    // Ignores values the list writes itself, and a bar that has since been replaced in its field.
    if (updatingBars_ || bar != (vertical ? verticalScrollBar : horizontalScrollBar)) return;
    if (vertical) {
      // A negative amount leaves that axis where it is.
      SetDragAmount(-1, value);
    } else {
      SetDragAmount(value, -1);
    }
  });
}

// The bars may outlive the list: take the list's handlers off the bars that still exist.
void ScrollView::OnDestroy() {
  for (Subscription& hook : barHooks_) hook.Reset();
  horizontalScrollBar = nullptr;
  verticalScrollBar = nullptr;
}

Rect ScrollView::ViewRect() const {
  // One positive dimension is enough to choose viewSize over the widget.
  if (viewSize.x > 0 || viewSize.y > 0) return {-viewSize.x / 2, -viewSize.y / 2, viewSize.x, viewSize.y};
  if (const Widget* w = node().GetComponent<Widget>()) return w->LocalRect();
  return {};
}

Rect ScrollView::WorldViewRect() const {
  const Rect v = ViewRect();
  const Node& n = node();
  // All four corners are converted, because on a rotated node any of them can be the outermost.
  const Vec2 a = n.LocalToWorld({v.x, v.y}), b = n.LocalToWorld({v.xMax(), v.y});
  const Vec2 c = n.LocalToWorld({v.xMax(), v.yMax()}), d = n.LocalToWorld({v.x, v.yMax()});
  return Rect::FromEdges(std::min({a.x, b.x, c.x, d.x}), std::min({a.y, b.y, c.y, d.y}), std::max({a.x, b.x, c.x, d.x}),
                         std::max({a.y, b.y, c.y, d.y}));
}

std::optional<Rect> ScrollView::ContentBounds() const {
  std::optional<Rect> out;
  CollectBounds(node(), node(), out);
  return out;
}

void ScrollView::Shift(Vec2 d) {
  if (d.x == 0 && d.y == 0) return;
  for (const auto& child : node().children()) child->localPosition = child->localPosition + d;
}

// The shift that brings the content back, zero when it is in place. With a view from -100 to 100
// and content from -250 to 50, the right edge leaves a gap of 50, so x is 50. The y axis is
// mirrored: it points up, so the start of the list is yMax.
Vec2 ScrollView::Restriction() const {
  const auto content = ContentBounds();
  if (!content) return {};
  const Rect v = ViewRect();
  Vec2 c;
  if (movement != Movement::Vertical) {
    if (content->width <= v.width || content->x > v.x) {
      c.x = v.x - content->x;
    } else if (content->xMax() < v.xMax()) {
      c.x = v.xMax() - content->xMax();
    }
  }
  if (movement != Movement::Horizontal) {
    if (content->height <= v.height || content->yMax() < v.yMax()) {
      c.y = v.yMax() - content->yMax();
    } else if (content->y > v.y) {
      c.y = v.y - content->y;
    }
  }
  return c;
}

void ScrollView::RestrictWithinBounds() {
  const Vec2 c = Restriction();
  Shift(c);
  // Hitting an edge ends the glide on that axis only.
  if (c.x != 0) velocity_.x = 0;
  if (c.y != 0) velocity_.y = 0;
}

void ScrollView::MoveContent(Vec2 delta) {
  const Node& n = node();
  // Subtracting the converted origin leaves a pure offset: the node's position drops out, its
  // scale and rotation stay. On a node scaled by 2, a move of 10 shifts the children by 5.
  const Vec2 origin = n.WorldToLocal({0, 0});
  Shift(n.WorldToLocal(delta) - origin);
  RestrictWithinBounds();
  UpdateScrollbars();
}

void ScrollView::Press(bool pressed) {
  pressed_ = pressed;
  if (pressed) {
    velocity_ = {};
    frameDrag_ = {};
  }
}

void ScrollView::Drag(Vec2 delta) {
  if (movement == Movement::Horizontal) delta.y = 0;
  if (movement == Movement::Vertical) delta.x = 0;
  MoveContent(delta);
  // Several drags in one frame add up, so the speed covers the whole frame: 3 and 5 pixels within
  // 1/60 s give 480 pixels per second. The comparison has to come before lastDragFrame_ is
  // overwritten.
  if (lastDragFrame_ != Time::frameCount) frameDrag_ = {};
  frameDrag_ = frameDrag_ + delta;
  lastDragFrame_ = Time::frameCount;
  const double dt = Time::unscaledDeltaTime > 0 ? Time::unscaledDeltaTime : 1.0 / 60.0;
  velocity_ = frameDrag_ * static_cast<float>(1.0 / dt);
}

void ScrollView::Update() {
  if (pressed_) {
    // A held pointer that stopped moving leaves nothing to glide on.
    if (lastDragFrame_ < Time::frameCount - 1) velocity_ = {};
    return;
  }
  if (!momentum || (velocity_.x == 0 && velocity_.y == 0)) return;
  const float dt = static_cast<float>(Time::unscaledDeltaTime);
  MoveContent(velocity_ * dt);
  // The exponential makes the slowdown independent of the frame rate: a damping of 8 leaves about
  // 45 % of the speed after 0.1 s. It would not reach zero by itself, hence the cut-off below.
  velocity_ = velocity_ * std::exp(-momentumDamping * dt);
  if (velocity_.Length() < 5) velocity_ = {};
}

void ScrollView::ResetPosition() {
  velocity_ = {};
  const auto content = ContentBounds();
  if (!content) return;
  const Rect v = ViewRect();
  Vec2 d;
  if (movement != Movement::Vertical) d.x = v.x - content->x;
  if (movement != Movement::Horizontal) d.y = v.yMax() - content->yMax();
  Shift(d);
  UpdateScrollbars();
}

void ScrollView::SetDragAmount(float horizontal, float vertical) {
  const auto content = ContentBounds();
  if (!content) return;
  const Rect v = ViewRect();
  // Content that fits the view has no range and stays put on that axis. The signs differ because
  // scrolling right moves content left, while scrolling down moves it up. With height 500 in a
  // view of 200 the range is 300: an amount of 0.5 wants 150, and if 60 are already scrolled, d.y
  // is 90.
  Vec2 d;
  if (horizontal >= 0 && content->width > v.width) {
    const float range = content->width - v.width;
    const float scrolled = v.x - content->x;
    d.x = -(Clamp01(horizontal) * range - scrolled);
  }
  if (vertical >= 0 && content->height > v.height) {
    const float range = content->height - v.height;
    const float scrolled = content->yMax() - v.yMax();
    d.y = Clamp01(vertical) * range - scrolled;
  }
  Shift(d);
  RestrictWithinBounds();
  UpdateScrollbars();
}

void ScrollView::UpdateScrollbars() {
  if (!horizontalScrollBar && !verticalScrollBar) return;
  const auto content = ContentBounds();
  const Rect v = ViewRect();
  // While this is set, a change raised by SetValue does not scroll the list.
  updatingBars_ = true;
  if (horizontalScrollBar) {
    const float w = content ? content->width : 0;
    const float range = w - v.width;
    // Content 400 wide in a view of 100 gives a handle of 0.25 and reaches value 1 after scrolling
    // 300. barSize is a plain field, so UpdateVisuals has to follow.
    horizontalScrollBar->barSize = w > 0 ? Clamp01(v.width / w) : 1;
    horizontalScrollBar->SetValue(range > 0 ? Clamp01((v.x - content->x) / range) : 0);
    horizontalScrollBar->UpdateVisuals();
  }
  if (verticalScrollBar) {
    const float h = content ? content->height : 0;
    const float range = h - v.height;
    verticalScrollBar->barSize = h > 0 ? Clamp01(v.height / h) : 1;
    verticalScrollBar->SetValue(range > 0 ? Clamp01((content->yMax() - v.yMax()) / range) : 0);
    verticalScrollBar->UpdateVisuals();
  }
  updatingBars_ = false;
}

}  // namespace engine
