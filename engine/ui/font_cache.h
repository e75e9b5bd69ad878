#pragma once
// The interface font at the pixel sizes in use, opened once each: DejaVu Sans (Debian's
// fonts-dejavu-core), or another font chosen for the language's script (WenQuanYi Micro Hei for
// Chinese, Japanese and Korean). A character the interface font lacks is drawn from the first
// fallback that has it (DejaVu Sans, WenQuanYi Micro Hei, then Symbola for emoji and symbols), so
// a Japanese or emoji file name shows in an English interface; a control character (a tab in a
// file name) shows as its visible Unicode picture. Engine-internal; main thread.
#include <string>

#include "engine/core/math.h"
#include "engine/ui/label.h"

struct SDL_Surface;

namespace engine {

class FontCache {
 public:
  static constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kCjkFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
  // Debian's fonts-symbola: outline glyphs for emoji and symbols, which SDL_ttf scales to any size
  // (the colour emoji font holds bitmaps of one fixed size only).
  static constexpr const char* kSymbolFontPath = "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf";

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
  // `text` with each control character other than a line break replaced by its visible picture
  // (U+2400 block): what MeasureText and RenderText draw.
  static std::string VisibleText(const std::string& text);
};

}  // namespace engine
