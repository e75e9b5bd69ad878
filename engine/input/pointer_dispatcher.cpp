/*
 * Follows one press at a time: the node under the Down gets the drags and the release, even after
 * the pointer has left it. Movement is summed and delivered before each change of button 0 and at
 * the end of the batch. A handler may destroy nodes, so the held node is checked again before it
 * is notified.
 */
#include "engine/input/pointer_dispatcher.h"

#include <exception>
#include <string>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene_runtime.h"
#include "engine/core/time.h"
#include "engine/input/pointer_handler.h"
#include "engine/ui/collider.h"
#include "engine/ui/ui_tree.h"

namespace engine {
namespace {

template <typename F>
void Notify(Node& node, const char* what, F&& f) {
  // Collected before the first call, so a handler that adds components does not disturb the loop
  // over them.
  std::vector<PointerHandler*> handlers;
  for (const auto& c : node.components())
    if (c->isActiveAndEnabled() && !c->isDestroyed())
      if (auto* h = dynamic_cast<PointerHandler*>(c.get())) handlers.push_back(h);
  for (PointerHandler* h : handlers) {
    try {
      f(*h);
    } catch (const std::exception& e) {
      Log::Exception(std::string(what) + " on '" + node.name + "' failed: " + e.what());
    } catch (...) {
      Log::Exception(std::string(what) + " on '" + node.name + "' failed");
    }
  }
}

Node* NodeUnder(Vec2 p) {
  Collider* c = UiTree::HitTest(p);
  return c ? &c->node() : nullptr;
}

}  // namespace

bool PointerDispatcher::PressedAlive() const {
  // IsAlive comes first, because isDestroyed reads through the pointer.
  return pressed_ && SceneRuntime::IsAlive(pressed_) && !pressed_->isDestroyed();
}

Node* PointerDispatcher::pressedNode() const { return PressedAlive() ? pressed_ : nullptr; }

void PointerDispatcher::Reset() {
  pressed_ = nullptr;
  lastClick_ = nullptr;
  lastClickTime_ = -1;
  travelled_ = 0;
  pendingDrag_ = {};
}

void PointerDispatcher::Dispatch(const std::vector<PointerEvent>& events, const std::function<bool(Vec2)>& overGui) {
  for (const PointerEvent& e : events) {
    if (e.type == PointerEvent::Type::Move) {
      Move(e.position);
      continue;
    }
    // The position of other buttons is skipped as well; its travel shows up in the next Move.
    if (e.button != 0) continue;
    Move(e.position);
    // Movement up to this point belongs to the state before the button change.
    FlushDrag();
    if (e.type == PointerEvent::Type::Down) {
      Down(e.position, overGui);
    } else {
      Up(e.position);
    }
  }
  FlushDrag();
}

void PointerDispatcher::Down(Vec2 p, const std::function<bool(Vec2)>& overGui) {
  pressed_ = nullptr;
  travelled_ = 0;
  last_ = p;
  // pressed_ is already null, so a press on the GUI brings nodes no drag, release or click.
  if (overGui && overGui(p)) return;
  pressed_ = NodeUnder(p);
  if (pressed_) Notify(*pressed_, "OnPress", [](PointerHandler& h) { h.OnPress(true); });
}

void PointerDispatcher::Move(Vec2 p) {
  const Vec2 d = p - last_;
  last_ = p;
  if (!PressedAlive()) return;
  // Sums the path, not the distance from the start: 6 pixels right and 6 back make 12, beyond the
  // default threshold of 10.
  travelled_ += d.Length();
  pendingDrag_ = pendingDrag_ + d;
}

void PointerDispatcher::FlushDrag() {
  const Vec2 d = pendingDrag_;
  pendingDrag_ = {};
  if ((d.x == 0 && d.y == 0) || !PressedAlive()) return;
  Notify(*pressed_, "OnDrag", [d](PointerHandler& h) { h.OnDrag(d); });
}

void PointerDispatcher::Up(Vec2 p) {
  if (!PressedAlive()) {
    pressed_ = nullptr;
    return;
  }
  Node* node = pressed_;
  pressed_ = nullptr;
  Notify(*node, "OnPress", [](PointerHandler& h) { h.OnPress(false); });
  if (travelled_ > clickThreshold || !SceneRuntime::IsAlive(node) || NodeUnder(p) != node) return;
  Notify(*node, "OnClick", [](PointerHandler& h) { h.OnClick(); });
  const double now = Time::unscaledTime;
  if (lastClick_ == node && lastClickTime_ >= 0 && now - lastClickTime_ <= doubleClickSeconds) {
    if (SceneRuntime::IsAlive(node)) Notify(*node, "OnDoubleClick", [](PointerHandler& h) { h.OnDoubleClick(); });
    // Forgetting the pair makes a third quick click start a new one: of four clicks 0.2 s apart,
    // the second and fourth are double clicks.
    lastClick_ = nullptr;
    lastClickTime_ = -1;
  } else {
    lastClick_ = node;
    lastClickTime_ = now;
  }
}

}  // namespace engine
