/*
 * Draws the foreground as a handle that slides along the track, and turns a pointer position back
 * into a value.
 */
#include "engine/ui/scroll_bar.h"

#include <algorithm>

namespace engine {

void ScrollBar::UpdateVisuals() {
  const float size = Clamp01(std::max(barSize, minBarSize));
  // With size 0.25 and value 0.5 the handle spans 0.375 to 0.625 of the track.
  const float start = (1 - size) * value_;
  PlaceForeground(start, start + size);
  PlaceThumb(value_);
}

float ScrollBar::ValueAt(Vec2 p) {
  const Rect t = WorldTrack();
  const float size = Clamp01(std::max(barSize, minBarSize));
  const float length = horizontal() ? t.width : t.height;
  const float free = length * (1 - size);
  // A handle as long as the track has nowhere to go.
  if (free <= 0) return 0;
  // The pointer stands for the handle's centre, hence the half length taken off.
  float f = horizontal() ? (p.x - t.x - length * size / 2) / free : (p.y - t.y - length * size / 2) / free;
  f = Clamp01(f);
  return inverted() ? 1 - f : f;
}

}  // namespace engine
