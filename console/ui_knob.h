#pragma once
// A turning knob: `value` 0 ... 1 maps linearly onto min_angle ... max_angle (degrees) and turns
// `foreground` about its own position, clockwise for a larger value. Vertical drag changes the
// value by drag_amount per UI pixel (upwards raises it), a double tap restores default_value.
// OnValueChange runs after every write of the value. Main thread only.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/input/pointer_handler.h"

namespace engine {
class Node;
}

namespace console {

class UIKnob : public engine::Component, public engine::PointerHandler {
 public:
  engine::Node* foreground = nullptr;  // the turning part, set with the scene
  float min_angle = -135;
  float max_angle = 135;
  float drag_amount = 0.005f;
  float default_value = 0;
  float collider_scale = 1;
  engine::Event<> OnValueChange;

  // (_angle - min_angle) / (max_angle - min_angle), within 0 ... 1.
  float value() const;
  // Clamps to 0 ... 1, turns the foreground and runs OnValueChange.
  void SetValue(float v);

  void Awake() override;
  void OnDrag(engine::Vec2 delta) override;
  void OnDoubleClick() override;

 private:
  float _angle = 0;  // the artwork is drawn at angle 0
};

}  // namespace console
