#pragma once
// Pointer notifications for components. A component that also derives from PointerHandler gets
// them when the pointer acts on a hit area (Collider) of its node:
//   OnPress(true) when the pointer goes down on it, OnPress(false) when it is released (wherever);
//   OnDrag(delta) every frame the pointer moves while pressed on it (UI pixels, y upwards);
//   OnClick on release over the same hit area when the pointer has not travelled further than
//   the click threshold; OnDoubleClick after the second click within the double-click time.
// Main thread, from the window system's frame start.
#include "engine/core/math.h"

namespace engine {

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPress(bool /*pressed*/) {}
  virtual void OnClick() {}
  virtual void OnDoubleClick() {}
  virtual void OnDrag(Vec2 /*delta*/) {}
};

}  // namespace engine
