/*
 * Adds up the pointer's moves since the press and turns them into the panel's BeginDrag, DragTo
 * and Drop.
 */
#include "media/library/library_row_drag.h"

#include <cmath>

#include "engine/input/input.h"
#include "media/library/library_panel.h"

namespace media {

void LibraryRowDrag::OnPress(bool pressed) {
  if (pressed) {
    travelled_ = {};
    dragging_ = false;
    return;
  }
  if (dragging_ && library) library->Drop(engine::Input::PointerPosition());
  dragging_ = false;
}

void LibraryRowDrag::OnDrag(engine::Vec2 delta) {
  if (!library) return;
  travelled_ = travelled_ + delta;
  // A travel of exactly 10, say (6, 8), is still no drag; a refused BeginDrag is tried again on
  // the next move.
  if (!dragging_ && std::hypot(travelled_.x, travelled_.y) > kThreshold) dragging_ = library->BeginDrag(row);
  if (dragging_) library->DragTo(engine::Input::PointerPosition());
}

}  // namespace media
