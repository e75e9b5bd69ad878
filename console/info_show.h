#pragma once
// The help tour: dims the console with `bg` (opacity 0.7), then presents btns[1] with labels[1]
// and btns[2] with labels[2] (each button clicked so that its panel slides in, scaled to 1.5,
// and clicked again 2 s later), then labels[3] alone; it ends 10 s after it started. Position 0
// of both arrays is unused. A label is shown and hidden through the engine::Panel on its node, or
// else its widget. Starting the tour while it runs ends the running one first (its panel slides
// back out), so no panel is left open. While it runs the back key ends it: its end is on the
// back-button stack. Steps are delayed calls on this component. Main thread only.
#include <array>
#include <cstdint>

#include "console/help_tour.h"
#include "engine/core/component.h"
#include "shell/back_button.h"

namespace engine {
class Node;
}

namespace console {

class OtherButtonControl;

class InfoShow : public engine::Component, public HelpTour {
 public:
  static constexpr double kStepSeconds = 2;
  static constexpr float kBackdropOpacity = 0.7f;
  static constexpr float kButtonScale = 1.5f;

  std::array<engine::Node*, 4> labels{};
  std::array<OtherButtonControl*, 3> btns{};
  engine::Node* bg = nullptr;  // the dimming backdrop
  OtherButtonControl* currentBtn = nullptr;
  int32_t state = 0;

  void InfoStart() override;
  void NextStep();
  void CloseBtn();
  // Ends a running tour at once: the presented panel slides out, labels and backdrop hide.
  void EndTour();
  bool running() const { return running_; }

 private:
  void Finish();
  bool running_ = false;
  shell::ActionId backAction_ = 0;
};

}  // namespace console
