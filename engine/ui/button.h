#pragma once
// A clickable widget. `onClick` is the list of click handlers, run in the order they were added;
// a handler may add or remove handlers (itself included) while the list runs: removed ones are
// not called any more, added ones first run at the next click. The button needs a hit area: a
// BoxCollider the size of its widget is added at Awake when the node has no collider; disabling
// the button (SetIsEnabled(false)) disables that collider and shows `disabledColor`.
// The button tints `target` (default: the widget on its node) with the normal, pressed and
// disabled colours, fading over `duration` seconds of unscaled time, and only when its state
// changes, so a colour set from code stays until the next press. Sprite names, when set, are
// swapped the same way. Click() runs the handlers as a pointer click does. Main thread.
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/input/pointer_handler.h"

namespace engine {

class Collider;
class Widget;

class Button : public Component, public PointerHandler {
 public:
  Event<> onClick;

  Widget* target = nullptr;
  Color normalColor = Color::White();
  Color pressedColor{0.72f, 0.72f, 0.72f, 1};
  Color disabledColor{0.5f, 0.5f, 0.5f, 1};
  float duration = 0.2f;
  std::string normalSprite;
  std::string pressedSprite;
  std::string disabledSprite;

  void Awake() override;
  void Update() override;
  void OnPress(bool pressed) override;
  void OnClick() override;

  void Click();
  bool isEnabled() const;
  void SetIsEnabled(bool enabled);
  bool isPressed() const { return pressed_; }
  Collider* collider() const;

 private:
  enum class State { Normal, Pressed, Disabled };
  void SetState(State s, bool instant = false);

  State state_ = State::Normal;
  bool pressed_ = false;
  Color fadeFrom_;
  Color fadeTo_;
  float fadeElapsed_ = 0;
  bool fading_ = false;
  std::string spriteBefore_;
};

}  // namespace engine
