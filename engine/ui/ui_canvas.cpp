/*
 * Keeps window size and zoom as shared state, from which scale, root size and conversions are
 * computed at each call. Both setters store the new value and raise the generation before
 * `resized`, so handlers read the new state.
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
}  // namespace

Event<> UiCanvas::resized;

void UiCanvas::SetWindowSize(int width, int height) {
  // At least 1, so that Scale() stays above 0 and can be divided by.
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (width == g_width && height == g_height) return;
  g_width = width;
  g_height = height;
  ++g_generation;
  resized.Raise();
}

int UiCanvas::WindowWidth() { return g_width; }
int UiCanvas::WindowHeight() { return g_height; }
int UiCanvas::Generation() { return g_generation; }

float UiCanvas::Scale() { return g_zoom * std::min(g_width / kDesignWidth, g_height / kDesignHeight); }

void UiCanvas::SetZoom(float zoom) {
  // Rounded to tenths first, so 1.04 at zoom 1 counts as no change.
  zoom = std::clamp(std::round(zoom * 10) / 10, 0.5f, 1.5f);
  if (zoom == g_zoom) return;
  g_zoom = zoom;
  ++g_generation;
  resized.Raise();
}

float UiCanvas::Zoom() { return g_zoom; }

Vec2 UiCanvas::Size() {
  const float s = Scale();
  // At zoom 1, a 1920 x 720 window has scale min(1.5, 1) = 1 and a root of 1920 x 720.
  return {g_width / s, g_height / s};
}

Rect UiCanvas::RootRect() {
  const Vec2 size = Size();
  return {0, 0, size.x, size.y};
}

Vec2 UiCanvas::WindowToUi(Vec2 p) {
  const float s = Scale();
  return {p.x / s, (g_height - p.y) / s};
}

Vec2 UiCanvas::UiToWindow(Vec2 p) {
  const float s = Scale();
  return {p.x * s, g_height - p.y * s};
}

void UiCanvas::Reset() {
  SetZoom(1);
  SetWindowSize(1280, 720);
}

}  // namespace engine
