// The real program started in a given system language: the launch countdown's text in the
// screenshot must be that language's, drawn in a font that has its glyphs. The width of the
// countdown's ink tells the texts apart: each candidate is measured with the font it would be
// drawn in (CJK glyphs missing from DejaVu Sans would be drawn as narrower boxes).
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app_run_support.h"
#include "engine/ui/font_cache.h"

namespace {

namespace fs = std::filesystem;

// 640 x 360 window: half the 1280 x 720 design. The countdown label: design y -10, 28 px, cyan.
constexpr float kScale = 0.5f;
constexpr int kTextRow = 185;
constexpr int kFontPixels = 14;

struct Ink {
  int left = -1, right = -1;
  int width() const { return left < 0 ? 0 : right - left + 1; }
};

// The horizontal extent of the cyan countdown text in the screenshot.
Ink CountdownInk(const std::string& png) {
  Ink ink;
  SDL_Surface* loaded = IMG_Load(png.c_str());
  if (!loaded) {
    ADD_FAILURE() << "cannot read " << png << ": " << IMG_GetError();
    return ink;
  }
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  for (int y = kTextRow - 9; y <= kTextRow + 9; ++y)
    for (int x = 0; x < s->w; ++x) {
      const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
      if (p[2] > 120 && p[0] < 90) {
        if (ink.left < 0 || x < ink.left) ink.left = x;
        ink.right = std::max(ink.right, x);
      }
    }
  SDL_FreeSurface(s);
  return ink;
}

float Width(const std::string& text, const char* font) {
  engine::FontCache::SetFontPath(font);
  const float w = engine::FontCache::MeasureText(text, static_cast<float>(kFontPixels)).x;
  engine::FontCache::SetFontPath(engine::FontCache::kDefaultFontPath);
  return w;
}

struct LaunchRun {
  std::string log;
  Ink ink;
};

LaunchRun StartIn(const std::string& lang) {
  app_tests::TempFolder folder;
  const std::string data = folder / "data";
  fs::copy(fs::path(TWINDECK_SOURCE_DIR) / "resources", data, fs::copy_options::recursive);
  // The back key first closes the consent window that a first run puts over the launch scene.
  app_tests::WriteFile(folder / "script.txt",
                       "at 0.5 key escape\nat 0.9 screenshot " + (folder / "launch.png") + "\nat 1.0 quit\n");
  const int status = app_tests::RunTwinDeck({.script = folder / "script.txt",
                                             .audioOut = folder / "out.wav",
                                             .data = data,
                                             .persistent = folder / "persistent",
                                             .log = folder / "out.txt",
                                             .err = folder / "err.txt",
                                             .env = {"LANG=" + lang, "LC_ALL", "LC_MESSAGES", "LANGUAGE"},
                                             .scene = ""});
  EXPECT_EQ(status, 0) << app_tests::ReadFile(folder / "err.txt");
  return {app_tests::ReadFile(folder / "persistent/twindeck.log"), CountdownInk(folder / "launch.png")};
}

// German and Dutch (no table: English) in DejaVu Sans; Japanese in WenQuanYi Micro Hei (any
// interface font would draw it through the CJK fallback, so another language's text stands for
// the wrong choice).
TEST(LanguageEndToEnd, TheCountdownIsInTheSystemLanguageOrElseEnglish) {
  struct Case {
    const char* lang;
    std::string text;
    const char* font;
    std::string other;  // what a wrong choice would show, in the default font
  };
  const Case cases[] = {
      {"de_DE.UTF-8", "Die Anwendung startet in 10", engine::FontCache::kDefaultFontPath,
       "Application will be launched in 10"},
      {"nl_NL.UTF-8", "Application will be launched in 10", engine::FontCache::kDefaultFontPath,
       "Die Anwendung startet in 10"},
      {"ja_JP.UTF-8", "アプリケーションの起動まであと 10", engine::FontCache::kCjkFontPath,
       "Die Anwendung startet in 10"},
  };
  for (const Case& c : cases) {
    if (!fs::exists(c.font)) {
      ADD_FAILURE() << c.font << " is missing (scripts/install-deps installs it)";
      continue;
    }
    const float expected = Width(c.text, c.font);
    const float wrong = Width(c.other, engine::FontCache::kDefaultFontPath);
    // Twice the tolerance below apart, so that the measured ink tells which one was drawn.
    ASSERT_GT(std::fabs(expected - wrong), expected * 0.12f) << c.lang << ": the cases must be told apart";
    const LaunchRun run = StartIn(c.lang);
    EXPECT_NEAR(run.ink.width(), expected, expected * 0.06) << c.lang << "; the wrong text would be " << wrong;
    EXPECT_EQ(run.log.find("Localization: no font"), std::string::npos) << c.lang;
  }
}

}  // namespace
