#pragma once
// The pointer on one row of the library panel: once it has moved further than a click would, the
// row's track is dragged with it, and the release drops it where the pointer is (a deck loads it).
// A press that stays put is left to the row's button, which selects the row. Main thread.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/input/pointer_handler.h"

namespace media {

class LibraryPanel;

class LibraryRowDrag : public engine::Component, public engine::PointerHandler {
 public:
  static constexpr float kThreshold = 10;  // UI pixels, the pointer dispatcher's click threshold

  // Links set with the scene.
  LibraryPanel* library = nullptr;
  int row = 0;

  void OnPress(bool pressed) override;
  void OnDrag(engine::Vec2 delta) override;

 private:
  engine::Vec2 travelled_;
  bool dragging_ = false;
};

}  // namespace media
