/*
 * Keeps the window size, zoom and pan as global state and converts points between window and UI
 * pixels with it. A setter that changes something stores the new values and raises the generation
 * before `resized`, so handlers read a consistent state; a call that changes nothing raises no
 * event.
 */
#include "engine/ui/ui_canvas.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
int g_width = 1280;
int g_height = 720;
int g_generation = 0;
float g_zoom = 1;
Vec2 g_pan;

// Half of what the window cannot show of the design area along each axis, in UI pixels.
Vec2 PanRange() {
  // At zoom 1.25 a 1280 x 720 window shows 1024 x 576, so the pan may reach 128 and 72 either way.
  const Vec2 size = UiCanvas::Size();
  return {std::max(0.f, UiCanvas::kDesignWidth - size.x) / 2, std::max(0.f, UiCanvas::kDesignHeight - size.y) / 2};
}

Vec2 ClampedPan(Vec2 pan) {
  const Vec2 range = PanRange();
  return {std::clamp(pan.x, -range.x, range.x), std::clamp(pan.y, -range.y, range.y)};
}
}  // namespace

Event<> UiCanvas::resized;

void UiCanvas::SetWindowSize(int width, int height) {
  // At least 1, because Size and WindowToUi divide by the scale.
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (width == g_width && height == g_height) return;
  g_width = width;
  g_height = height;
  // The pan's range depends on the new size, so it is clamped after the size is stored.
  g_pan = ClampedPan(g_pan);
  ++g_generation;
  resized.Raise();
}

int UiCanvas::WindowWidth() { return g_width; }
int UiCanvas::WindowHeight() { return g_height; }
int UiCanvas::Generation() { return g_generation; }

// A 1920 x 720 window gets min(1.5, 1) = 1, and the root becomes 1920 wide.
float UiCanvas::Scale() { return g_zoom * std::min(g_width / kDesignWidth, g_height / kDesignHeight); }

void UiCanvas::SetZoom(float zoom) {
  // Snaps to tenths: 1.26 becomes 1.3.
  zoom = std::clamp(std::round(zoom * 10) / 10, 0.5f, 1.5f);
  if (zoom == g_zoom) return;
  g_zoom = zoom;
  g_pan = ClampedPan(g_pan);
  ++g_generation;
  resized.Raise();
}

float UiCanvas::Zoom() { return g_zoom; }

void UiCanvas::SetPan(Vec2 pan) {
  pan = ClampedPan(pan);
  if (pan == g_pan) return;
  g_pan = pan;
  ++g_generation;
  resized.Raise();
}

Vec2 UiCanvas::Pan() { return g_pan; }

Vec2 UiCanvas::Size() {
  const float s = Scale();
  return {g_width / s, g_height / s};
}

Rect UiCanvas::RootRect() {
  const Vec2 size = Size();
  return {0, 0, size.x, size.y};
}

Vec2 UiCanvas::WindowToUi(Vec2 p) {
  const float s = Scale();
  // Subtracting from the height flips y; UiToWindow is the exact reverse.
  return {p.x / s + g_pan.x, (g_height - p.y) / s + g_pan.y};
}

Vec2 UiCanvas::UiToWindow(Vec2 p) {
  const float s = Scale();
  return {(p.x - g_pan.x) * s, g_height - (p.y - g_pan.y) * s};
}

void UiCanvas::Reset() {
  SetZoom(1);
  g_pan = {};
  SetWindowSize(1280, 720);
}

}  // namespace engine
