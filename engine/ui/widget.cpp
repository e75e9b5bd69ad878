/*
 * Works out a widget's rectangle in its node's space and in world space, its final alpha and its
 * kept aspect. Nothing is cached, so each call follows the present fields and node transforms.
 */
#include "engine/ui/widget.h"

#include <algorithm>

#include "engine/core/node.h"
#include "engine/ui/panel.h"

namespace engine {
namespace {
std::uint64_t g_nextWidgetId = 1;
}

Widget::Widget() : id_(g_nextWidgetId++) {}

// With pivot (0.5, 0.5) and size 100 x 100 this is x -50, y -50, reaching to 50, 50.
Rect Widget::LocalRect() const { return {-pivot.x * width, -pivot.y * height, width, height}; }

std::array<Vec2, 4> Widget::WorldCorners() const {
  const Rect r = LocalRect();
  const Node& n = node();
  return {n.LocalToWorld({r.x, r.y}), n.LocalToWorld({r.xMax(), r.y}), n.LocalToWorld({r.xMax(), r.yMax()}),
          n.LocalToWorld({r.x, r.yMax()})};
}

Rect Widget::WorldRect() const {
  const auto c = WorldCorners();
  float l = c[0].x, r = c[0].x, b = c[0].y, t = c[0].y;
  for (const Vec2& p : c) {
    l = std::min(l, p.x);
    r = std::max(r, p.x);
    b = std::min(b, p.y);
    t = std::max(t, p.y);
  }
  return Rect::FromEdges(l, b, r, t);
}

void Widget::ApplyAspect() {
  // A zero ratio would divide by zero below, so the size stays as it is.
  if (aspectRatio <= 0) return;
  if (aspectMode == AspectMode::BasedOnWidth) height = width / aspectRatio;
  if (aspectMode == AspectMode::BasedOnHeight) width = height * aspectRatio;
}

Vec2 Widget::WorldCenter() const { return node().LocalToWorld(LocalCenter()); }

float Widget::FinalAlpha() const {
  float a = alpha * color.a;
  for (const Node* n = &node(); n; n = n->parent())
    for (Panel* p : n->GetComponents<Panel>())
      if (p->enabled()) a *= p->alpha;
  return a;
}

}  // namespace engine
