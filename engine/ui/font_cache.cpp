/*
 * Measures and draws text with SDL_ttf, mixing several fonts where one lacks a character. Both
 * MeasureText and RenderText get the interface font from Font, then ask Layout whether it can draw
 * the whole text. If so, SDL_ttf handles the text directly; if not, Layout returns lines cut into
 * runs of one font each, which are measured and placed one by one. All open fonts live in one
 * shared State, keyed by pixel size, and are borrowed by the runs, so Clear and SetFontPath must
 * not come between making a layout and using it.
 */
#include "engine/ui/font_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/quality_settings.h"

namespace engine {
namespace {

// The interface font first, then the fallbacks in order.
constexpr std::array<const char*, 3> kFallbacks{FontCache::kDefaultFontPath, FontCache::kCjkFontPath,
                                                FontCache::kSymbolFontPath};

struct State {
  bool initTried = false;
  bool initOk = false;
  bool warned = false;
  // Keyed by size alone, so it has to be emptied when the path changes. A null entry records a
  // failed open, which is not tried again until Clear.
  std::map<int, TTF_Font*> fonts;
  std::map<std::pair<std::string, int>, TTF_Font*> fallbacks;  // null: could not be opened
  std::string path = FontCache::kDefaultFontPath;
  int generation = 0;
  // The fonts close at exit (before the leak check runs), then the library that opened them.
  ~State() {
    // Closing a font needs the library still running, so TTF_Quit comes last.
    for (auto& [size, f] : fonts)
      if (f) TTF_CloseFont(f);
    fonts.clear();
    for (auto& [key, f] : fallbacks)
      if (f) TTF_CloseFont(f);
    fallbacks.clear();
    if (initOk && TTF_WasInit() > 0) TTF_Quit();
  }
};

State& S() {
  static State s;
  return s;
}

TTF_Font* Font(int pixels) {
  State& s = S();
  if (!s.initTried) {
    // Starting the library is tried once per process; after a failure each later call returns null
    // without another log line.
    s.initTried = true;
    s.initOk = TTF_WasInit() > 0 || TTF_Init() == 0;
    if (!s.initOk) Log::Error(std::string("SDL_ttf could not start: ") + TTF_GetError());
  }
  if (!s.initOk) return nullptr;
  // Also covers sizes that round to nothing: MeasureText at 0.3 pixels asks for 0 and gets 1.
  pixels = std::clamp(pixels, 1, 1024);
  auto it = s.fonts.find(pixels);
  if (it != s.fonts.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(FontCache::FontPath(), pixels);
  if (!f && !s.warned) {
    s.warned = true;
    Log::Error("The font " + s.path + " could not be opened: " + TTF_GetError());
  }
  s.fonts[pixels] = f;
  return f;
}

// Relies on the caller holding a font from Font, which has started the library by then. A failed
// open is stored as null and not logged, so a missing fallback costs one attempt per size.
TTF_Font* Fallback(const char* path, int pixels) {
  State& s = S();
  const auto key = std::make_pair(std::string(path), std::clamp(pixels, 1, 1024));
  auto it = s.fallbacks.find(key);
  if (it == s.fallbacks.end()) it = s.fallbacks.emplace(key, TTF_OpenFont(path, key.second)).first;
  return it->second;
}

// Decodes UTF-8; a malformed byte becomes U+FFFD.
std::vector<std::uint32_t> CodePoints(const std::string& text) {
  std::vector<std::uint32_t> out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The leading bits give the sequence length, and 0 marks a byte that cannot start one. For the
    // bytes C3 A9, 0xC3 >> 5 is 6, so the length is 2; the payload 3 becomes (3 << 6) | 0x29 =
    // 0xE9.
    const int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    std::uint32_t cp = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = length > 0 && i + length <= text.size();
    for (int k = 1; ok && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      ok = (next & 0xC0) == 0x80;
      cp = (cp << 6) | (next & 0x3F);
    }
    out.push_back(ok ? cp : 0xFFFD);
    // After a bad sequence only one byte is skipped, so a valid character right behind it is still
    // found. A three-byte sequence cut off after two bytes gives two U+FFFD.
    i += ok ? length : 1;
  }
  return out;
}

// Writes the lead byte for the code point's range, then six bits per following byte. U+2409
// becomes E2 90 89.
void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// A stretch of one line drawn with one font.
struct Run {
  TTF_Font* font;
  std::string text;
  // Filled in at the end of Layout, once the run's text is complete.
  int width = 0;
};

// The font that draws `cp`: the interface font when it has the glyph, else the first fallback
// that has it, else the interface font (its missing-glyph box).
TTF_Font* FontFor(TTF_Font* primary, std::uint32_t cp, int pixels) {
  // A space stays with the interface font without a lookup, so it also separates two fallback
  // words into different runs.
  if (cp == ' ' || TTF_GlyphIsProvided32(primary, cp)) return primary;
  for (const char* path : kFallbacks) {
    // The interface font has already been asked; it is in this list when it is one of the three.
    if (path == S().path) continue;
    if (TTF_Font* f = Fallback(path, pixels); f && TTF_GlyphIsProvided32(f, cp)) return f;
  }
  return primary;
}

// The lines of `text` split into runs; empty when every character is the interface font's and
// there is no control character (the plain path draws those).
std::vector<std::vector<Run>> Layout(TTF_Font* primary, const std::string& text, int pixels) {
  const std::vector<std::uint32_t> cps = CodePoints(text);
  bool plain = true;
  // Line breaks do not count against the plain path, which splits lines itself.
  for (std::uint32_t cp : cps)
    if ((cp < 0x20 && cp != '\n') || cp == 0x7F || (cp != '\n' && FontFor(primary, cp, pixels) != primary))
      plain = false;
  if (plain) return {};
  // Starts with one line, so a layout is never empty here and an empty result can only mean plain
  // text.
  std::vector<std::vector<Run>> lines(1);
  for (std::uint32_t cp : cps) {
    if (cp == '\n') {
      lines.emplace_back();
      continue;
    }
    // Control characters move to their pictures before the font is chosen, since the picture may
    // need a fallback: a tab, 0x09, becomes U+2409. Delete lies outside that row and gets U+2421
    // by itself. VisibleText has to keep the same mapping.
    if (cp < 0x20) cp += 0x2400;
    if (cp == 0x7F) cp = 0x2421;
    TTF_Font* font = FontFor(primary, cp, pixels);
    std::vector<Run>& line = lines.back();
    if (line.empty() || line.back().font != font) line.push_back({font, {}});
    AppendUtf8(line.back().text, cp);
  }
  // Each run is measured whole rather than by character, so kerning inside it counts.
  for (auto& line : lines)
    for (Run& run : line) TTF_SizeUTF8(run.font, run.text.c_str(), &run.width, nullptr);
  return lines;
}

int LineWidth(const std::vector<Run>& line) {
  int w = 0;
  for (const Run& run : line) w += run.width;
  return w;
}

}  // namespace

std::string FontCache::VisibleText(const std::string& text) {
  std::string out;
  for (std::uint32_t cp : CodePoints(text)) {
    if (cp < 0x20 && cp != '\n') cp += 0x2400;
    if (cp == 0x7F) cp = 0x2421;
    AppendUtf8(out, cp);
  }
  return out;
}

// The pointer belongs to the shared state and is good only until SetFontPath changes the path.
const char* FontCache::FontPath() { return S().path.c_str(); }

void FontCache::SetFontPath(const std::string& path) {
  State& s = S();
  // Setting the same path again leaves the generation alone, so cached texts are not redone for
  // nothing.
  if (path == s.path) return;
  Clear();
  s.path = path;
  // Lets a failure to open the new font be logged once as well.
  s.warned = false;
  ++s.generation;
}

int FontCache::generation() { return S().generation; }

Vec2 FontCache::MeasureText(const std::string& text, float pixels) {
  if (text.empty()) return {};
  const int size = static_cast<int>(std::lround(pixels));
  TTF_Font* f = Font(size);
  if (!f) return {};
  if (const auto runs = Layout(f, text, size); !runs.empty()) {
    int widest = 0;
    for (const auto& line : runs) widest = std::max(widest, LineWidth(line));
    // Line height comes from the interface font even for lines drawn with fallbacks, matching the
    // surface RenderText makes.
    return {static_cast<float>(widest), static_cast<float>(runs.size() * TTF_FontLineSkip(f))};
  }
  int widest = 0, lines = 0;
  std::size_t start = 0;
  // The <= counts the empty line after a final break: for "a\n" the second pass starts at 2, equal
  // to the size, and gives two lines, as Layout does.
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
  // The alignment is stored in the cached font, so it is set on every call; otherwise the previous
  // caller's would remain.
  TTF_SetFontWrappedAlign(f, alignment == TextAlignment::Left    ? TTF_WRAPPED_ALIGN_LEFT
                             : alignment == TextAlignment::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                 : TTF_WRAPPED_ALIGN_CENTER);
  const SDL_Color white{255, 255, 255, 255};
  // Low quality draws text without anti-aliasing.
  const bool smooth = QualitySettings::Current().smoothText;
  const auto runs = Layout(f, text, pixels);
  if (runs.empty()) {
    if (!smooth) return TTF_RenderUTF8_Solid_Wrapped(f, text.c_str(), white, 0);
    // A wrap width of 0 breaks lines only at line breaks.
    return TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, 0);
  }
  // Runs of several fonts: each drawn alone and copied into place on a shared baseline.
  int widest = 0;
  for (const auto& line : runs) widest = std::max(widest, LineWidth(line));
  const int skip = TTF_FontLineSkip(f);
  // At least one pixel wide, even if every run measures zero.
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, widest), static_cast<int>(runs.size()) * skip, 32,
                                                    SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  SDL_FillRect(out, nullptr, 0);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const int width = LineWidth(runs[i]);
    // Each line is placed within the widest one: with widths 50 and 101, the centred offset is 51
    // / 2 = 25.
    int x = alignment == TextAlignment::Left    ? 0
            : alignment == TextAlignment::Right ? widest - width
                                                : (widest - width) / 2;
    for (const Run& run : runs[i]) {
      SDL_Surface* piece = smooth ? TTF_RenderUTF8_Blended(run.font, run.text.c_str(), white)
                                  : TTF_RenderUTF8_Solid(run.font, run.text.c_str(), white);
      if (piece) {
        // Copies the pixels with their alpha. Blending onto the transparent surface would darken
        // the edges: white at half alpha would be stored as mid grey, still at half alpha.
        SDL_SetSurfaceBlendMode(piece, SDL_BLENDMODE_NONE);
        // The difference in ascents puts all fonts on one baseline. With a line skip of 28 and
        // ascents of 22 and 20, a fallback piece on the second line starts at 28 + 22 - 20 = 30,
        // and its baseline is 50, the same as the interface font's.
        SDL_Rect at{x, static_cast<int>(i) * skip + TTF_FontAscent(f) - TTF_FontAscent(run.font), piece->w, piece->h};
        SDL_BlitSurface(piece, nullptr, out, &at);
        SDL_FreeSurface(piece);
      }
      // Advances even if the piece could not be drawn, so later runs stay in their measured
      // places.
      x += run.width;
    }
  }
  return out;
}

// Closes the fonts but leaves the library running, the path and the generation as they are; the
// next Font or Fallback call opens what it needs again, including fonts that failed before.
void FontCache::Clear() {
  State& s = S();
  for (auto& [size, f] : s.fonts)
    if (f) TTF_CloseFont(f);
  s.fonts.clear();
  for (auto& [key, f] : s.fallbacks)
    if (f) TTF_CloseFont(f);
  s.fallbacks.clear();
}

}  // namespace engine
