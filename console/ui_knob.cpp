/*
 * Keeps the knob's angle and derives its value from that; waking, dragging and double-tapping all
 * go through SetValue, so the angle, the artwork and the listeners stay in step.
 */
#include "console/ui_knob.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/ui/circle_collider.h"
#include "engine/ui/collider.h"
#include "engine/ui/sprite.h"

namespace console {

float UIKnob::value() const {
  const float span = max_angle - min_angle;
  if (span == 0) return 0;
  return std::clamp((_angle - min_angle) / span, 0.0f, 1.0f);
}

void UIKnob::SetValue(float v) {
  v = std::clamp(v, 0.0f, 1.0f);
  const float angle = min_angle + v * (max_angle - min_angle);
  // Turns by the difference, so _angle must still hold the old angle here: going from -135 to 67.5
  // (value 0.75) adds -202.5.
  if (foreground) foreground->localRotation += _angle - angle;
  _angle = angle;
  OnValueChange.Raise();
}

void UIKnob::Awake() {
  SetValue(default_value);
  if (node().GetComponent<engine::Collider>()) return;
  auto& circle = node().AddComponent<engine::CircleCollider>();
  const auto* sprite = foreground ? foreground->GetComponent<engine::Sprite>() : nullptr;
  if (sprite) {
    circle.radius = sprite->width / 2 * collider_scale;
  } else {
    engine::Log::Warning("UIKnob '" + node().name + "' has no foreground sprite to size its hit area");
  }
}

// With the default drag_amount, 40 pixels up from 0.5 gives 0.7; travel past either end is dropped
// by the clamp.
void UIKnob::OnDrag(engine::Vec2 delta) { SetValue(value() + delta.y * drag_amount); }

void UIKnob::OnDoubleClick() { SetValue(default_value); }

}  // namespace console
