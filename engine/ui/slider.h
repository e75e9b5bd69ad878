#pragma once
// A progress bar the user sets: pressing on its hit area (the slider's own collider, which should
// cover the track) or dragging moves the value to the pointer. Main thread.
#include "engine/input/pointer_handler.h"
#include "engine/ui/progress_bar.h"

namespace engine {

class Slider : public ProgressBar, public PointerHandler {
 public:
  void OnPress(bool pressed) override;
  void OnDrag(Vec2 delta) override;

  // The value that a pointer at `world` (UI pixels) stands for.
  virtual float ValueAt(Vec2 world);
};

}  // namespace engine
