#pragma once
// The timed help tour as the info button starts it. Main thread.
namespace console {

class HelpTour {
 public:
  virtual ~HelpTour() = default;
  virtual void InfoStart() = 0;
};

}  // namespace console
