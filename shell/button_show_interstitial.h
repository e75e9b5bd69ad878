#pragma once
// Asks for an interstitial whenever the pointer goes down on its node's hit area (on the press,
// not the release). Main thread.
#include "engine/core/component.h"
#include "engine/input/pointer_handler.h"

namespace shell {

class button_showInterstitial : public engine::Component, public engine::PointerHandler {
 public:
  void OnPress(bool pressed) override;
};

}  // namespace shell
