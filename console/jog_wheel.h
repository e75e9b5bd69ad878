#pragma once
// A controller's jog wheel for one deck, on the deck's platter node beside its DiskControl.
// Touched, it holds the record as a still finger does, and turning it scratches: the platter
// turns with the wheel, one scratch step per DiskControl::kStepDegrees. Untouched, turning it
// nudges: a playing deck is carried kNudgeSecondsPerTurn ahead (backwards: behind) per turn
// through its tempo fader's bend, at most kMaxBend faster or slower, over the frames that follow;
// a deck that is not playing moves that far at once. Turns in whole turns of the wheel (the
// mapping's ticks per turn set its resolution). Main thread only.
#include "engine/core/component.h"

namespace console {

class DiskControl;
class TempoFader;

class JogWheel : public engine::Component {
 public:
  static constexpr double kNudgeSecondsPerTurn = 0.5;
  static constexpr double kMaxBend = 0.25;

  DiskControl* disk = nullptr;
  TempoFader* fader = nullptr;

  void Touch(bool touched);
  void Turn(double turns, bool scratch);
  // Track seconds of nudge not played out yet.
  double owedNudge() const { return nudgeSeconds_; }

  void Update() override;
  void OnDisable() override;

 private:
  void EndBend();

  double scratchDegrees_ = 0;  // turned while touched, less than a step not yet taken
  double nudgeSeconds_ = 0;
  bool bending_ = false;
};

}  // namespace console
