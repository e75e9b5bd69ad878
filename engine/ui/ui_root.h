#pragma once
// The root of a scene's interface ("UI Root"): keeps its node at the centre of the UI root area
// and its widget (added when missing) the size of that area, so children placed at (0, 0) sit in
// the middle of the screen. Applied by the layout pass. Main thread.
#include "engine/core/component.h"

namespace engine {

class UiRoot : public Component {
 public:
  void Awake() override;
  void LayoutPass();
};

}  // namespace engine
