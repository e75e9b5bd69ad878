#pragma once
// When created: the app keeps running in the background and the screen never dims or locks.
// Main thread only.
#include "engine/core/component.h"

namespace console {

class DontGoToSleep : public engine::Component {
 public:
  void Awake() override;
};

}  // namespace console
