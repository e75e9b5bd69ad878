/*
 * Derives a cell grid from the window size with integer division, then turns cell indexes into
 * rectangles; For must have filled the sizes before the other methods give useful results.
 */
#include "framework/menu_layout.h"

#include <algorithm>

#include "engine/core/device.h"

namespace framework {

MenuLayout MenuLayout::For(int screenWidth, int screenHeight) {
  MenuLayout l;
  l.dx = screenWidth / (gridX * 2);
  l.dy = screenHeight / (gridY + 2);
  l.MenuRect = {static_cast<float>(screenWidth / 2), 0, static_cast<float>(gridX * l.dx), static_cast<float>(l.dy * 5)};
  return l;
}

MenuLayout MenuLayout::ForScreen() { return For(engine::Device::ScreenWidth(), engine::Device::ScreenHeight()); }

// In a 1920 by 1080 window dx is 320 and dy 135, so index 4 gives column 1, row 2: x = 960 + 320 =
// 1280, y = 270.
engine::Rect MenuLayout::Cell(int index) const {
  return {MenuRect.x + static_cast<float>(dx * (index % gridX)), static_cast<float>(dy * (index / gridX + 1)),
          static_cast<float>(dx), static_cast<float>(dy)};
}

// Same rectangle as Cell(11), so indexes 0 to 10 stay clear of it.
engine::Rect MenuLayout::ExitCell() const {
  return {MenuRect.x + MenuRect.width - static_cast<float>(dx), MenuRect.height - static_cast<float>(dy),
          static_cast<float>(dx), static_cast<float>(dy)};
}

float MenuLayout::HeadingFontSize() const { return std::min(MenuRect.height, MenuRect.width) / 18.0f; }

}  // namespace framework
