/*
 * Checks how quality settings reach textures, text and the frame rate cap, and how the memory
 * limit is read. The texture tests draw through a software renderer and ask SDL for the size and
 * filter of what the sprite cache returns. One test needs a real offscreen window and is skipped
 * without a video driver. Settings and cache are static, so tests reset them and empty the cache
 * where old textures would hide a change.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/core/node.h"
#include "engine/core/quality_settings.h"
#include "engine/core/system_memory.h"
#include "engine/ui/font_cache.h"
#include "engine/ui/sprite.h"
#include "engine/ui/sprite_cache.h"
#include "engine/ui/ui_root.h"
#include "support/ui_world.h"

namespace {

using engine::QualitySettings;
using engine::SpriteCache;

// Textures made on a software renderer of a plain surface: no window needed.
class QualityTextureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QualitySettings::Reset();
    art_.AddSvg("Sprites", "Square", "#ff0000", 64, 64);
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    // A failure here still leads to TearDown, which is why the renderer is checked for null there.
    ASSERT_TRUE(renderer_);
    // A 200 x 120 PNG, left half red, right half blue.
    SDL_Surface* png = SDL_CreateRGBSurfaceWithFormat(0, 200, 120, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Rect left{0, 0, 100, 120}, right{100, 0, 100, 120};
    SDL_FillRect(png, &left, SDL_MapRGBA(png->format, 255, 0, 0, 255));
    SDL_FillRect(png, &right, SDL_MapRGBA(png->format, 0, 0, 255, 255));
    pngPath_ = art_.path() + "/Sprites/Photo.png";
    IMG_SavePNG(png, pngPath_.c_str());
    SDL_FreeSurface(png);
  }
  void TearDown() override {
    // Textures belong to their renderer, so the cache lets go of them before the renderer is
    // destroyed. The surface goes last because the software renderer draws into it.
    SpriteCache::Clear();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
    QualitySettings::Reset();
  }

  // Width, height and scale mode of the texture for `path` drawn at w x h.
  void Query(const std::string& path, int w, int h, int& tw, int& th, SDL_ScaleMode& mode) {
    // ASSERT_TRUE needs a function that returns void, so the results come back through references.
    // If it fails, they keep the caller's values.
    SDL_Texture* t = SpriteCache::Texture(renderer_, path, w, h);
    ASSERT_TRUE(t);
    SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
    SDL_GetTextureScaleMode(t, &mode);
  }

  testing_support::TempArtwork art_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::string pngPath_;
};

TEST_F(QualityTextureTest, TextureLimitHalvesSvgAtDrawnSizeAndImagesAtLoad) {
  const std::string svg = SpriteCache::Resolve("Sprites", "Square");
  struct Case {
    int limit;
    int svgW, svgH, pngW, pngH;
  };
  // Each step of the limit halves both sides: 200 x 120 becomes 100 x 60 at 1 and 50 x 30 at 2.
  // The SVG starts from the size it is drawn at, the PNG from the size of its file.
  for (const Case c : {Case{0, 200, 100, 200, 120}, Case{1, 100, 50, 100, 60}, Case{2, 50, 25, 50, 30}}) {
    SCOPED_TRACE(c.limit);
    QualitySettings::SetMasterTextureLimit(c.limit);
    // Without this a texture made under the previous limit could be returned.
    SpriteCache::ClearTextures();
    int w = 0, h = 0;
    SDL_ScaleMode mode{};
    Query(svg, 200, 100, w, h, mode);
    EXPECT_EQ(w, c.svgW);
    EXPECT_EQ(h, c.svgH);
    Query(pngPath_, 200, 120, w, h, mode);
    EXPECT_EQ(w, c.pngW);
    EXPECT_EQ(h, c.pngH);
  }
  // The downscaled image keeps its halves: read back the texture's pixels through the renderer.
  SDL_Texture* t = SpriteCache::Texture(renderer_, pngPath_, 200, 120);
  // The limit is still 2 from the last case, so this target has the size of the reduced texture
  // and the copy is not scaled.
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 50, 30, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
  // An SDL texture works only with the renderer that made it, so the second renderer needs its
  // own.
  SDL_Texture* copy = SpriteCache::Texture(r, pngPath_, 200, 120);
  SDL_RenderCopy(r, copy, nullptr, nullptr);
  SDL_RenderPresent(r);
  const auto* px = static_cast<const Uint8*>(target->pixels);
  // Row 15, column 5, at four bytes a pixel: byte 0 is red and byte 2 is blue. Column 45 below
  // lies in the right half, which starts at 25.
  EXPECT_GT(px[(15 * 50 + 5) * 4 + 0], 200);   // left: red
  EXPECT_GT(px[(15 * 50 + 45) * 4 + 2], 200);  // right: blue
  EXPECT_TRUE(t);
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(target);
}

TEST_F(QualityTextureTest, LowFiltersNearestAndClampsOutOfRangeSettings) {
  const std::string svg = SpriteCache::Resolve("Sprites", "Square");
  int w = 0, h = 0;
  SDL_ScaleMode mode{};
  // Levels run from 0 to 2, so 7 becomes 2, and -3 further down becomes 0.
  QualitySettings::SetQualityLevel(7);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
  Query(svg, 40, 40, w, h, mode);
  EXPECT_EQ(mode, SDL_ScaleModeLinear);
  QualitySettings::SetQualityLevel(-3);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
  EXPECT_STREQ(QualitySettings::Current().name, "Low");
  EXPECT_EQ(QualitySettings::Current().maxFramesPerSecond, 30);
  // Asks for 41 instead of 40, so that a texture made for the earlier size does not answer.
  Query(svg, 41, 41, w, h, mode);
  EXPECT_EQ(mode, SDL_ScaleModeNearest);
  QualitySettings::SetMasterTextureLimit(9);
  EXPECT_EQ(QualitySettings::MasterTextureLimit(), QualitySettings::kMaxTextureLimit);
  QualitySettings::SetMasterTextureLimit(-1);
  EXPECT_EQ(QualitySettings::MasterTextureLimit(), 0);
}

TEST(QualityTextTest, LowDrawsTextWithoutSmoothing) {
  QualitySettings::Reset();
  struct Case {
    int level;
    int bitsPerPixel;  // anti-aliased text is 32-bit with alpha; unsmoothed text is 8-bit, two colours
  };
  for (const Case c : {Case{0, 8}, Case{1, 32}, Case{2, 32}}) {
    SCOPED_TRACE(c.level);
    // Passing false leaves out the expensive part of the change; smoothing must follow the level
    // all the same.
    QualitySettings::SetQualityLevel(c.level, false);
    SDL_Surface* text = engine::FontCache::RenderText("Deck", 24, engine::TextAlignment::Left);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->format->BitsPerPixel, c.bitsPerPixel);
    // The caller owns the surface and has to free it.
    SDL_FreeSurface(text);
  }
  QualitySettings::Reset();
}

// In a running window: an expensive change drops the textures at once, a cheap one keeps them.
TEST(QualityWindowTest, ExpensiveChangesClearTheSpriteCache) {
  QualitySettings::Reset();
  testing_support::TempArtwork art;
  art.AddSvg("Sprites", "Square", "#00ff00", 64, 64);
  testing_support::UiWorld world;
  if (!world.ui().hasScreen()) GTEST_SKIP() << "no offscreen video driver";
  world.Load([] {
    engine::Node& root = engine::Node::Create("UI Root");
    root.AddComponent<engine::UiRoot>();
    auto& s = engine::Node::Create("Square", &root).AddComponent<engine::Sprite>();
    s.spriteName = "Square";
    s.SetSize(300, 300);
  });
  world.Step(2);
  // Taken after two frames, so the sprite has been drawn and its texture is in the cache.
  const long long full = SpriteCache::TextureBytes();
  ASSERT_GT(full, 0);
  // With false the textures stay although the level changes; the call with true below empties the
  // cache.
  QualitySettings::SetQualityLevel(1, false);
  EXPECT_EQ(SpriteCache::TextureBytes(), full);
  QualitySettings::SetQualityLevel(0, true);
  EXPECT_EQ(SpriteCache::TextureBytes(), 0);
  QualitySettings::SetMasterTextureLimit(1);
  world.Step(1);
  // At limit 1 the 300 x 300 sprite becomes 150 x 150, a quarter of the bytes. The margin is 2 %
  // of the full size.
  EXPECT_NEAR(static_cast<double>(SpriteCache::TextureBytes()), full / 4.0, full * 0.02);
  QualitySettings::Reset();
}

TEST(SystemMemoryTest, CgroupLimitsAndOverride) {
  // In a cgroup file "max" means no limit, so there is no number to return. Text after the digits,
  // as in "12x", voids the whole value.
  EXPECT_EQ(engine::SystemMemory::ParseLimit("max\n"), std::nullopt);
  EXPECT_EQ(engine::SystemMemory::ParseLimit("536870912\n"), 536870912);
  EXPECT_EQ(engine::SystemMemory::ParseLimit("12x"), std::nullopt);
  // A limit on a parent group also binds its children, so the list climbs from the process's own
  // group to the root.
  EXPECT_EQ(engine::SystemMemory::LimitFiles("0::/user.slice/app\n", "/cg"),
            (std::vector<std::string>{"/cg/user.slice/app/memory.max", "/cg/user.slice/memory.max", "/cg/memory.max"}));
  // The older cgroup layout has one line per group of controllers. Only the line naming memory
  // counts, and both the folder and the file name differ.
  EXPECT_EQ(engine::SystemMemory::LimitFiles("5:cpu:/a\n4:memory,hugetlb:/docker/x\n", "/cg"),
            (std::vector<std::string>{"/cg/memory/docker/x/memory.limit_in_bytes",
                                      "/cg/memory/docker/memory.limit_in_bytes", "/cg/memory/memory.limit_in_bytes"}));
  // The figure depends on the machine, so it is kept to compare with the one after the override is
  // gone.
  const int measured = engine::SystemMemory::MegaBytes();
  EXPECT_GT(measured, 0);
  setenv("TWINDECK_MEMORY_MB", "800", 1);
  EXPECT_EQ(engine::SystemMemory::MegaBytes(), 800);
  unsetenv("TWINDECK_MEMORY_MB");
  // Getting the measured figure back shows that the variable is looked up again and the 800 is not
  // remembered.
  EXPECT_EQ(engine::SystemMemory::MegaBytes(), measured);
}

}  // namespace
