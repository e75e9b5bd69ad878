#pragma once
// The grid of the debug menus over the right half of the window: gridX = 3 columns of cells
// dx = width / 6 wide, dy = height / 8 high (whole-pixel divisions), and the menu area MenuRect
// from the middle of the top edge, three cells wide and five high. Window pixels, y downwards.
// Computed from the window size of the current GUI pass, so a resized window moves the menus.
#include "engine/ui/rect.h"

namespace framework {

struct MenuLayout {
  static constexpr int gridX = 3;
  static constexpr int gridY = 6;

  int dx = 0;
  int dy = 0;
  engine::Rect MenuRect;

  static MenuLayout For(int screenWidth, int screenHeight);
  // The current window (engine::Device::ScreenWidth/Height).
  static MenuLayout ForScreen();

  // Cell i of the menu's buttons: three a row, from the second row of cells down.
  engine::Rect Cell(int index) const;
  // The bottom-right cell of the menu area, where the host puts "Exit".
  engine::Rect ExitCell() const;
  // The heading's font size: the smaller of the area's height and width, over 18.
  float HeadingFontSize() const;
};

}  // namespace framework
