#pragma once
// The remote-control mailbox: every frame each mailbox key that the companion has set to 1 is
// taken (read and reset in one step, so no press is lost or doubled) and its button clicked;
// "crossPlus"/"crossMinus" move the crossfader by 0.1 within 0 ... 1. Main thread only.
#include "engine/core/component.h"

namespace engine {
class Slider;
}

namespace console {

class ButtonsControl;

class WatchControl : public engine::Component {
 public:
  ButtonsControl* playL = nullptr;
  ButtonsControl* nextL = nullptr;
  ButtonsControl* prevL = nullptr;
  ButtonsControl* playR = nullptr;
  ButtonsControl* nextR = nullptr;
  ButtonsControl* prevR = nullptr;
  ButtonsControl* synh = nullptr;
  engine::Slider* crossFade = nullptr;

  void Update() override;
};

}  // namespace console
