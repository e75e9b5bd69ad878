/*
 * Turns a child node by the angle the pointer sweeps around the platter. OnDrag measures each step
 * into _delta, and FixedUpdate applies it once and clears it, so the turning happens on the fixed
 * clock. The first two Update calls settle the platter's place, from which the angles are
 * measured.
 */
#include "console/rotate.h"

#include <cmath>

#include "engine/audio/audio_voice.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/circle_collider.h"
#include "engine/ui/sprite.h"

namespace console {
namespace {

engine::AudioVoice* VoiceOf(engine::Node* node) { return node ? node->GetComponent<engine::AudioVoice>() : nullptr; }

}  // namespace

void Rotate::Awake() {
  isfirst = 1;
  centerpos = node().localPosition;
  time_degree = static_cast<float>(engine::Time::fixedDeltaTime);
  lamda = rot_angle / time_degree;
}

void Rotate::Update() {
  // isfirst runs 1, 2, 0: the first frame is let pass, the second places the platter, and later
  // frames do nothing.
  if (isfirst == 1) {
    isfirst = 2;
    return;
  }
  if (isfirst != 2) return;
  const engine::Vec2 x = SubstrateCenter ? SubstrateCenter->WorldPosition() : node().WorldPosition();
  const engine::Vec2 y = Substrate ? Substrate->WorldPosition() : node().WorldPosition();
  node().SetWorldPosition({x.x, y.y});
  // Taken again after the move, since PointerAngle measures from this point.
  centerpos = node().localPosition;
  auto* circle = node().GetComponent<engine::CircleCollider>();
  if (!circle) circle = &node().AddComponent<engine::CircleCollider>();
  if (const auto* sprite = node().GetComponent<engine::Sprite>()) circle->radius = sprite->height / 2;
  isfirst = 0;
}

float Rotate::PointerAngle() {
  const engine::Vec2 world = engine::Input::PointerPosition();
  // The pointer goes into the parent's space because centerpos is a local position there.
  mouseposition = node().parent() ? node().parent()->WorldToLocal(world) : world;
  const float dx = mouseposition.x - centerpos.x;
  const float dy = mouseposition.y - centerpos.y;
  // At the exact centre dy / dx would be 0 / 0, which is not a number. With dx alone at 0 the
  // arctangent still gives plus or minus a quarter turn.
  if (dx == 0 && dy == 0) return 0;
  return std::atan(dy / dx);
}

void Rotate::OnPress(bool pressed) {
  auto* voice = VoiceOf(_audio);
  if (pressed) {
    ispress = true;
    if (voice) voice->SetVolume(0);
    rot = 1;
    // The starting angle, so that the first drag turns by the pointer's movement and not by its
    // position.
    alpha = PointerAngle();
    return;
  }
  ispress = false;
  rot = -1;
  if (voice) {
    voice->SetVolume(1);
    voice->SetPitch(1);
  }
  _time = 0;
}

void Rotate::OnDrag(engine::Vec2 /*delta*/) {
  float a = PointerAngle();
  beta = a;
  // The arctangent changes sign where the pointer crosses the vertical through the centre.
  if ((a > 0 && a > alpha && alpha < 0) || (a < 0 && alpha > 0 && a < alpha)) alpha = -alpha;
  // The flip keeps this step small: going from -1.55 to 1.5, alpha has become 1.55 and the step is
  // -0.05 instead of 3.05.
  _delta = a - alpha;
  alpha = a;
  drag_time = _time;
  _time = 0;
  // _time grows only in FixedUpdate, so two drags between fixed steps would divide by 0.
  lamda_n = drag_time != 0 ? _delta / drag_time : 0;
}

void Rotate::FixedUpdate() {
  if (!ispress) return;
  if (node().childCount() > 0) {
    engine::Node* child = node().Child(0);
    const float degrees = rot * _delta * todegree;
    const float radians = degrees / todegree;
    const float c = std::cos(radians), s = std::sin(radians);
    const engine::Vec2 p = child->localPosition;
    child->localPosition = {p.x * c - p.y * s, p.x * s + p.y * c};
    child->localRotation += degrees;
  }
  // Without this a pointer held still would repeat its last turn on every fixed step.
  _delta = 0;
  if (auto* voice = VoiceOf(_audio)) voice->SetPitch(0);
  _time += static_cast<float>(engine::Time::fixedDeltaTime);
}

}  // namespace console
