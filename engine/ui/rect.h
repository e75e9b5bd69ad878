#pragma once
// An axis-aligned rectangle: corner (x, y) and size. Widgets use UI pixels with y upwards, so
// (x, y) is the bottom-left corner; the immediate-mode GUI uses window pixels with y downwards,
// so there it is the top-left corner.
#include <algorithm>

#include "engine/core/math.h"

namespace engine {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  constexpr bool operator==(const Rect&) const = default;
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vec2 Center() const { return {x + width / 2, y + height / 2}; }
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  bool Empty() const { return width <= 0 || height <= 0; }

  static Rect FromEdges(float left, float bottom, float right, float top) {
    return {left, bottom, right - left, top - bottom};
  }
  Rect Intersect(const Rect& o) const {
    const float l = std::max(x, o.x), b = std::max(y, o.y);
    const float r = std::min(xMax(), o.xMax()), t = std::min(yMax(), o.yMax());
    return r > l && t > b ? FromEdges(l, b, r, t) : Rect{l, b, 0, 0};
  }
  Rect Union(const Rect& o) const {
    return FromEdges(std::min(x, o.x), std::min(y, o.y), std::max(xMax(), o.xMax()), std::max(yMax(), o.yMax()));
  }
};

}  // namespace engine
