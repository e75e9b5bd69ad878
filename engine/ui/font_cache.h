#pragma once
// The interface font at the pixel sizes in use, opened once each: DejaVu Sans (Debian's
// fonts-dejavu-core), or another font chosen for the language's script (WenQuanYi Micro Hei for
// Chinese, Japanese and Korean). Engine-internal; main thread.
#include <string>

#include "engine/core/math.h"
#include "engine/ui/label.h"

struct SDL_Surface;

namespace engine {

class FontCache {
 public:
  static constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kCjkFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

  static const char* FontPath();
  // Switches the font; texts measured or rendered before must be done again (see generation()).
  static void SetFontPath(const std::string& path);
  // Counts font switches, so caches of rendered text know when they are stale.
  static int generation();
  // Size of `text` ("\n" separates lines) at an em size of `pixels`; {0, 0} without a font.
  static Vec2 MeasureText(const std::string& text, float pixels);
  // White text on transparent, lines aligned as asked; the caller frees the surface.
  static SDL_Surface* RenderText(const std::string& text, int pixels, TextAlignment alignment);
  static void Clear();
};

}  // namespace engine
