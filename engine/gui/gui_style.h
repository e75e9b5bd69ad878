#pragma once
// How an immediate-mode GUI control draws its text: font size in window pixels (0: the default),
// colour, alignment inside the control's rectangle, word wrap, and an optional background.
#include <cstdint>
#include <optional>

#include "engine/core/math.h"

namespace engine {

enum class GuiAlign {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

struct GuiStyle {
  float fontSize = 0;
  Color textColor = Color::White();
  GuiAlign alignment = GuiAlign::UpperLeft;
  bool wordWrap = false;
  std::optional<Color> background;
};

// An image for GUI controls (a checkbox picture). Id 0 is no image.
struct GuiImage {
  std::uint64_t id = 0;
  int width = 0;
  int height = 0;
  explicit operator bool() const { return id != 0; }
};

}  // namespace engine
