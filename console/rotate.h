#pragma once
// A platter that follows the pointer's angle around its centre instead of stepping: while held
// the voice is silent (volume 0, pitch 0) and the first child turns with the pointer; release
// restores volume and pitch 1. Positions in UI pixels, angles in radians unless named degrees.
// Main thread only.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/input/pointer_handler.h"

namespace engine {
class Node;
}

namespace console {

class Rotate : public engine::Component, public engine::PointerHandler {
 public:
  engine::Node* _audio = nullptr;           // the node whose voice this platter controls
  engine::Node* SubstrateCenter = nullptr;  // gives the final x
  engine::Node* Substrate = nullptr;        // gives the final y
  float todegree = 57.295776f;
  float rot_angle = 0.5f;

  bool ispress = false;
  int isfirst = 0;
  float alpha = 0;
  float beta = 0;
  float _delta = 0;
  float angle = 0;
  engine::Vec2 mouseposition;
  engine::Vec2 centerpos;  // local position of the platter
  float _time = 0;
  float drag_time = 0;
  float rot = 1;  // rotation axis along the view direction: +1 or -1
  float time_degree = 0;
  float lamda = 0;
  float lamda_n = 0;

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void OnPress(bool pressed) override;
  void OnDrag(engine::Vec2 delta) override;

 private:
  // The pointer's angle about the platter centre, in radians.
  float PointerAngle();
};

}  // namespace console
