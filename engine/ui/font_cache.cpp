/*
 * Opens the interface font on demand, one handle per pixel size, and uses it to measure and render
 * text. All calls share one state holding the path, the open fonts and a generation number.
 * Switching the path closes the fonts and raises the generation, which is how holders of older
 * results notice the change.
 */
#include "engine/ui/font_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/log.h"
#include "engine/core/quality_settings.h"

namespace engine {
namespace {

struct State {
  bool initTried = false;
  bool initOk = false;
  bool warned = false;
  std::map<int, TTF_Font*> fonts;
  std::string path = FontCache::kDefaultFontPath;
  int generation = 0;
  // The fonts close at exit (before the leak check runs), then the library that opened them.
  ~State() {
    for (auto& [size, f] : fonts)
      if (f) TTF_CloseFont(f);
    fonts.clear();
    if (initOk && TTF_WasInit() > 0) TTF_Quit();
  }
};

State& S() {
  static State s;
  return s;
}

// Starts SDL_ttf on the first call and tries only once, so after a failed start each later call
// returns null at once.
TTF_Font* Font(int pixels) {
  State& s = S();
  if (!s.initTried) {
    s.initTried = true;
    s.initOk = TTF_WasInit() > 0 || TTF_Init() == 0;
    if (!s.initOk) Log::Error(std::string("SDL_ttf could not start: ") + TTF_GetError());
  }
  if (!s.initOk) return nullptr;
  // Sizes outside the range share the handle of the nearest limit: 0 uses 1, and 2000 uses 1024.
  pixels = std::clamp(pixels, 1, 1024);
  auto it = s.fonts.find(pixels);
  if (it != s.fonts.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(FontCache::FontPath(), pixels);
  if (!f && !s.warned) {
    s.warned = true;
    Log::Error("The font " + s.path + " could not be opened: " + TTF_GetError());
  }
  // A failed open is stored as null too, so that size is not tried again until Clear.
  s.fonts[pixels] = f;
  return f;
}

}  // namespace

const char* FontCache::FontPath() { return S().path.c_str(); }

void FontCache::SetFontPath(const std::string& path) {
  State& s = S();
  if (path == s.path) return;
  Clear();
  s.path = path;
  s.warned = false;
  ++s.generation;
}

int FontCache::generation() { return S().generation; }

Vec2 FontCache::MeasureText(const std::string& text, float pixels) {
  if (text.empty()) return {};
  TTF_Font* f = Font(static_cast<int>(std::lround(pixels)));
  if (!f) return {};
  int widest = 0, lines = 0;
  std::size_t start = 0;
  // The <= counts the empty line after a final newline: "a\n" gives two lines. Empty lines add
  // height but no width.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string line = text.substr(start, end - start);
    int w = 0, h = 0;
    if (!line.empty()) TTF_SizeUTF8(f, line.c_str(), &w, &h);
    widest = std::max(widest, w);
    ++lines;
    start = end + 1;
  }
  return {static_cast<float>(widest), static_cast<float>(lines * TTF_FontLineSkip(f))};
}

SDL_Surface* FontCache::RenderText(const std::string& text, int pixels, TextAlignment alignment) {
  if (text.empty()) return nullptr;
  TTF_Font* f = Font(pixels);
  if (!f) return nullptr;
  // The handle is shared by all texts of this size, so the alignment is set before each rendering.
  TTF_SetFontWrappedAlign(f, alignment == TextAlignment::Left    ? TTF_WRAPPED_ALIGN_LEFT
                             : alignment == TextAlignment::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                 : TTF_WRAPPED_ALIGN_CENTER);
  const SDL_Color white{255, 255, 255, 255};
  // Low quality draws text without anti-aliasing.
  if (!QualitySettings::Current().smoothText) return TTF_RenderUTF8_Solid_Wrapped(f, text.c_str(), white, 0);
  // A wrap width of 0 breaks lines only at newlines.
  return TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, 0);
}

// Handles obtained from Font earlier are invalid after this; the next use opens them again.
void FontCache::Clear() {
  State& s = S();
  for (auto& [size, f] : s.fonts)
    if (f) TTF_CloseFont(f);
  s.fonts.clear();
}

}  // namespace engine
