#pragma once
// Squares its node: one second (scaled time) after creation the node's rotation goes back to 0.
// Main thread only.
#include "engine/core/component.h"

namespace console {

class RotationControl : public engine::Component {
 public:
  void Awake() override;
};

}  // namespace console
