#pragma once
// A scroll view's bar: the foreground is the handle, `barSize` of the track long, placed at
// `value` (0 at the start of the fill direction). Dragging it scrolls its view. Main thread.
#include "engine/ui/slider.h"

namespace engine {

class ScrollBar : public Slider {
 public:
  ScrollBar() { fillDirection = FillDirection::TopToBottom; }

  float barSize = 1;
  // The shortest the handle gets, as a share of the track, so a long list keeps a handle a
  // finger can hold.
  float minBarSize = 0;

  void UpdateVisuals() override;
  float ValueAt(Vec2 world) override;
};

}  // namespace engine
