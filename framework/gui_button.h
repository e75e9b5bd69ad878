#pragma once
// One button of a debug menu: where it is (window pixels, y downwards), its label and what it
// runs when pressed (nothing when `click` is empty). Main thread.
#include <functional>
#include <string>

#include "engine/ui/rect.h"

namespace framework {

struct GUIButton {
  engine::Rect rect;
  std::string text;
  std::function<void()> click;
};

}  // namespace framework
