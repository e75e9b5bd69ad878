#pragma once
// The UI root area. The layout is designed at 1280 x 720 UI pixels; the window shows it with one
// uniform scale (window pixels per UI pixel) so that the design area always fits, and the root
// grows in the other direction. UI pixels have their origin at the bottom-left corner and y
// upwards; window pixels have y downwards. Main thread; kept up to date by the window system.
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/ui/rect.h"

namespace engine {

class UiCanvas {
 public:
  static constexpr float kDesignWidth = 1280;
  static constexpr float kDesignHeight = 720;

  // Raises `resized` when the size changes.
  static void SetWindowSize(int width, int height);
  static int WindowWidth();
  static int WindowHeight();
  static float Scale();
  // The user's zoom on top of the fitting scale, 0.5 … 1.5 (1 at start); raises `resized`.
  static void SetZoom(float zoom);
  static float Zoom();
  // Zoomed in, the window shows part of the design area: the pan (UI pixels) moves the view over
  // it, kept within what the zoom crops (0 where nothing is cropped); raises `resized`.
  static void SetPan(Vec2 pan);
  static Vec2 Pan();
  // Size of the UI root in UI pixels.
  static Vec2 Size();
  static Rect RootRect();
  // Changes every time the window size changes; anchors compare it to re-apply themselves.
  static int Generation();

  static Vec2 WindowToUi(Vec2 windowPixels);
  static Vec2 UiToWindow(Vec2 uiPixels);

  static Event<> resized;
  // Back to a 1280 x 720 window (tests).
  static void Reset();
};

}  // namespace engine
