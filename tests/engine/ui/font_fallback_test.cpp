// Characters the interface font lacks come from a fallback font, and control characters show
// as their visible pictures, instead of empty boxes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/font_cache.h"

namespace {

using engine::FontCache;

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Renders short texts and compares their alpha bytes to tell a real glyph from the empty box.
// Render turns the drawn surface into one ARGB layout that Coverage can index, frees the original
// and hands the copy to an owner that frees it; a failed render becomes a null surface and then an
// empty list. The chosen font path is shared by all of FontCache, so the tests that switch it must
// switch it back before measuring in the default font.
Surface Render(const std::string& text) {
  SDL_Surface* drawn = FontCache::RenderText(text, 24, engine::TextAlignment::Left);
  SDL_Surface* argb = drawn ? SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
  if (drawn) SDL_FreeSurface(drawn);
  return Surface(argb, SDL_FreeSurface);
}

// The alpha of every pixel, row by row.
std::vector<unsigned char> Coverage(const Surface& s) {
  std::vector<unsigned char> out;
  if (!s) return out;
  // Rows start pitch bytes apart, which may be more than 4 * w. With a pitch of 16, pixel x = 2, y
  // = 1 has its alpha at 16 + 8 + 3 = 27, the fourth byte of a little-endian ARGB pixel.
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x)
      out.push_back(static_cast<const unsigned char*>(s->pixels)[y * s->pitch + 4 * x + 3]);
  return out;
}

class FontFallbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* font : {FontCache::kDefaultFontPath, FontCache::kCjkFontPath, FontCache::kSymbolFontPath})
      if (SDL_RWops* f = SDL_RWFromFile(font, "rb"); f) {
        SDL_RWclose(f);
      } else {
        // Skipping returns from SetUp at the first font that can't be opened, and the test body
        // doesn't run.
        GTEST_SKIP() << font << " is not installed (scripts/install-deps installs it)";
      }
    FontCache::SetFontPath(FontCache::kDefaultFontPath);
  }
  void TearDown() override { FontCache::SetFontPath(FontCache::kDefaultFontPath); }
};

TEST_F(FontFallbackTest, JapaneseAndEmojiInAnEnglishInterfaceAreDrawnNotBoxed) {
  const std::string missing = "\xF4\x8F\xBF\xBF";                           // U+10FFFF: in no font, drawn as the box
  const std::string japanese = "\xE6\x9B\xB2", emoji = "\xF0\x9F\x8E\xB5";  // 曲, 🎵
  const auto box = Coverage(Render(missing));
  // An empty box would make the two inequalities below hold for any visible text, so the test
  // stops here.
  ASSERT_FALSE(box.empty());
  EXPECT_NE(Coverage(Render(japanese)), box);
  EXPECT_NE(Coverage(Render(emoji)), box);

  // The fallback draws the Japanese character as the CJK interface font would.
  const engine::Vec2 fallback = FontCache::MeasureText("ab" + japanese, 24);
  FontCache::SetFontPath(FontCache::kCjkFontPath);
  const float cjkWidth = FontCache::MeasureText(japanese, 24).x;
  FontCache::SetFontPath(FontCache::kDefaultFontPath);
  // The default font must be back by now: "ab" is measured in it and the Japanese character in the
  // CJK font, and the mixed text must be exactly their sum.
  EXPECT_FLOAT_EQ(fallback.x, FontCache::MeasureText("ab", 24).x + cjkWidth);
  EXPECT_EQ(Render("ab" + japanese)->w, static_cast<int>(fallback.x)) << "measured as drawn";
}

TEST_F(FontFallbackTest, AControlCharacterShowsAsItsPicture) {
  // Tab (0x09) becomes U+2409 and delete (0x7f) becomes U+2421, while the newline stays a line
  // break. The literals are split before "b" because it is a hex digit and would be read as part
  // of the escape.
  EXPECT_EQ(FontCache::VisibleText("a\tb\nc\x7f"),
            "a\xE2\x90\x89"
            "b\nc\xE2\x90\xA1");
  EXPECT_EQ(Coverage(Render("a\tb")), Coverage(Render("a\xE2\x90\x89"
                                                      "b")));
  EXPECT_NE(Coverage(Render("a\tb")), Coverage(Render("a b")));
  EXPECT_GT(FontCache::MeasureText("a\tb", 24).x, FontCache::MeasureText("ab", 24).x);
}

}  // namespace
