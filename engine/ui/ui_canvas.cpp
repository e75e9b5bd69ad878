#include "engine/ui/ui_canvas.h"

#include <algorithm>

namespace engine {
namespace {
int g_width = 1280;
int g_height = 720;
int g_generation = 0;
}  // namespace

Event<> UiCanvas::resized;

void UiCanvas::SetWindowSize(int width, int height) {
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

float UiCanvas::Scale() { return std::min(g_width / kDesignWidth, g_height / kDesignHeight); }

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
  return {p.x / s, (g_height - p.y) / s};
}

Vec2 UiCanvas::UiToWindow(Vec2 p) {
  const float s = Scale();
  return {p.x * s, g_height - p.y * s};
}

void UiCanvas::Reset() { SetWindowSize(1280, 720); }

}  // namespace engine
