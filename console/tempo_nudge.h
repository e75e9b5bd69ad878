#pragma once
// A nudge button beside a tempo fader: while it is held the deck plays `bend` faster (or slower,
// when negative), to push its beats onto the other deck's by ear; released, the fader's own rate
// returns. Main thread only.
#include "engine/core/component.h"
#include "engine/input/pointer_handler.h"

namespace console {

class TempoFader;

class TempoNudge : public engine::Component, public engine::PointerHandler {
 public:
  TempoFader* fader = nullptr;
  double bend = 0.04;

  void OnPress(bool pressed) override;
};

}  // namespace console
