/*
 * Turns pointer presses and enabling into one visual state, and shows that state on the target as
 * a colour fade and an optional sprite swap. SetState starts each change, and Update carries the
 * fade forward frame by frame. Whether the button reacts depends on both the component and its
 * collider being enabled.
 */
#include "engine/ui/button.h"

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/ui/box_collider.h"
#include "engine/ui/sprite.h"

namespace engine {
namespace {

Color LerpColor(Color a, Color b, float t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

}  // namespace

void Button::Awake() {
  if (!target) target = node().GetComponent<Widget>();
  if (!node().GetComponent<Collider>()) node().AddComponent<BoxCollider>();
  // Disabled by the scene builder before there was a collider or a target to show it.
  if (state_ == State::Disabled) {
    if (Collider* c = collider()) c->SetEnabled(false);
    // SetState ignores an unchanged state, so it is put back to Normal first to make the disabled
    // look apply.
    state_ = State::Normal;
    SetState(State::Disabled, true);
  }
}

Collider* Button::collider() const { return node().GetComponent<Collider>(); }

bool Button::isEnabled() const {
  const Collider* c = collider();
  return enabled() && c && c->enabled();
}

void Button::SetIsEnabled(bool on) {
  if (Collider* c = collider()) c->SetEnabled(on);
  // Cleared here because OnPress ignores the release once the button is disabled.
  if (!on) pressed_ = false;
  SetState(on ? State::Normal : State::Disabled);
}

void Button::OnPress(bool pressed) {
  if (!isEnabled()) return;
  pressed_ = pressed;
  SetState(pressed ? State::Pressed : State::Normal);
}

void Button::OnClick() {
  if (isEnabled()) Click();
}

void Button::Click() { onClick.Raise(); }

void Button::SetState(State s, bool instant) {
  if (s == state_) return;
  state_ = s;
  const Color to = s == State::Pressed ? pressedColor : (s == State::Disabled ? disabledColor : normalColor);
  if (auto* sp = dynamic_cast<Sprite*>(target)) {
    const std::string& name =
        s == State::Pressed ? pressedSprite : (s == State::Disabled ? disabledSprite : normalSprite);
    // Saved only while empty, so going from Pressed to Disabled keeps the original sprite and not
    // the pressed one.
    if (s != State::Normal && !name.empty() && spriteBefore_.empty()) spriteBefore_ = sp->spriteName;
    if (!name.empty()) {
      sp->spriteName = name;
    } else if (s == State::Normal && !spriteBefore_.empty()) {
      sp->spriteName = spriteBefore_;
    }
    if (s == State::Normal) spriteBefore_.clear();
  }
  if (!target) return;
  if (instant || duration <= 0) {
    target->color = to;
    fading_ = false;
    return;
  }
  // Starts from the colour now shown, so a fade interrupted halfway continues without a jump.
  fadeFrom_ = target->color;
  fadeTo_ = to;
  fadeElapsed_ = 0;
  fading_ = true;
}

void Button::Update() {
  if (!fading_ || !target) return;
  fadeElapsed_ += static_cast<float>(Time::unscaledDeltaTime);
  // With duration 0.2, 0.05 seconds elapsed gives t = 0.25.
  const float t = Clamp01(fadeElapsed_ / duration);
  target->color = LerpColor(fadeFrom_, fadeTo_, t);
  if (t >= 1) fading_ = false;
}

}  // namespace engine
