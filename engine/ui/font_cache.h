#pragma once
// DejaVu Sans (Debian's fonts-dejavu-core) at the pixel sizes in use, opened once each.
// Engine-internal; main thread.
#include <string>

#include "engine/core/math.h"
#include "engine/ui/label.h"

struct SDL_Surface;

namespace engine {

class FontCache {
 public:
  static const char* FontPath();
  // Size of `text` ("\n" separates lines) at an em size of `pixels`; {0, 0} without a font.
  static Vec2 MeasureText(const std::string& text, float pixels);
  // White text on transparent, lines aligned as asked; the caller frees the surface.
  static SDL_Surface* RenderText(const std::string& text, int pixels, TextAlignment alignment);
  static void Clear();
};

}  // namespace engine
