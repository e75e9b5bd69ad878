/*
 * Sets the value from where the pointer is, not from how far it moved, so pressing and dragging
 * share one calculation.
 */
#include "engine/ui/slider.h"

#include "engine/input/input.h"

namespace engine {

void Slider::OnPress(bool pressed) {
  if (pressed) SetValue(ValueAt(Input::PointerPosition()));
}

void Slider::OnDrag(Vec2 /*delta*/) { SetValue(ValueAt(Input::PointerPosition())); }

float Slider::ValueAt(Vec2 p) {
  const Rect t = WorldTrack();
  float f = 0;
  if (horizontal()) {
    // A track without length counts as fraction 0, which avoids dividing by zero.
    f = t.width > 0 ? (p.x - t.x) / t.width : 0;
  } else {
    f = t.height > 0 ? (p.y - t.y) / t.height : 0;
  }
  f = Clamp01(f);
  return inverted() ? 1 - f : f;
}

}  // namespace engine
