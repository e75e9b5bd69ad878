#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "engine/core/node.h"
#include "engine/gui/gui.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/sprite.h"
#include "engine/ui/sprite_cache.h"
#include "engine/ui/texture_widget.h"
#include "engine/ui/ui_root.h"
#include "support/ui_world.h"

namespace {

using engine::Node;
using engine::Rgba8;
using engine::Vec2;

bool Near(Rgba8 a, Rgba8 b, int tolerance = 6) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

::testing::AssertionResult ColorAt(testing_support::UiWorld& w, Vec2 p, Rgba8 expected) {
  const Rgba8 c = w.PixelAt(p);
  if (Near(c, expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "at (" << p.x << ", " << p.y << ") got " << int(c.r) << "," << int(c.g) << ","
                                       << int(c.b) << " expected " << int(expected.r) << "," << int(expected.g) << ","
                                       << int(expected.b);
}

struct Menu : engine::Component {
  void OnGUI() override { engine::Gui::Box({1000, 20, 200, 100}, "Menu", {}); }
};

class ScreenshotTest : public ::testing::Test {
 protected:
  testing_support::TempArtwork art;
  std::unique_ptr<testing_support::UiWorld> world;

  void SetUp() override {
    art.AddSvg("Sprites", "Red", "#ff0000");
    art.AddSvg("Sprites", "Green", "#00ff00");
    world = std::make_unique<testing_support::UiWorld>();
    if (!world->ui().hasScreen()) GTEST_SKIP() << "no offscreen video driver";
  }

  // A red square under a green one, a half-transparent panel of blue, a texture, a label, a GUI box.
  void BuildScene(bool withGui = true) {
    world->Load([withGui] {
      Node& root = Node::Create("UI Root");
      root.AddComponent<engine::UiRoot>();
      auto sprite = [&](const char* name, const char* art, Vec2 at, Vec2 size, int depth) -> engine::Sprite& {
        Node& n = Node::Create(name, &root);
        n.localPosition = at;
        auto& s = n.AddComponent<engine::Sprite>();
        s.spriteName = art;
        s.SetSize(size.x, size.y);
        s.depth = depth;
        return s;
      };
      sprite("Green", "Green", {-400, 200}, {100, 100}, 2);
      sprite("Red", "Red", {-350, 200}, {100, 100}, 1);  // overlaps Green's right half, drawn below it
      Node& panel = Node::Create("Dim", &root);
      panel.AddComponent<engine::Panel>().alpha = 0.5f;
      Node& blue = Node::Create("Blue", &panel);
      blue.localPosition = {0, 200};
      auto& b = blue.AddComponent<engine::Sprite>();  // no artwork: a plain rectangle
      b.SetSize(100, 100);
      b.color = {0, 0, 1, 1};
      Node& tex = Node::Create("Wave", &root);
      tex.localPosition = {300, 200};
      auto& t = tex.AddComponent<engine::TextureWidget>();
      t.SetSize(100, 100);
      t.Resize(2, 1);
      t.SetPixel(0, 0, {255, 255, 0, 255});
      t.SetPixel(1, 0, {0, 255, 255, 255});
      t.Apply();
      Node& label = Node::Create("Title", &root);
      label.localPosition = {0, -200};
      auto& l = label.AddComponent<engine::Label>();
      l.text = "HHHH";
      l.fontSize = 60;
      l.SetSize(400, 100);
      if (withGui) root.AddComponent<Menu>();
    });
    world->Step(2);
  }
};

TEST_F(ScreenshotTest, PixelsShowTheWidgetsInDepthOrderWithPanelAlpha) {
  BuildScene();
  EXPECT_TRUE(ColorAt(*world, {640 - 430, 560}, {0, 255, 0, 255}));  // green alone
  EXPECT_TRUE(ColorAt(*world, {640 - 370, 560}, {0, 255, 0, 255}));  // green above red
  EXPECT_TRUE(ColorAt(*world, {640 - 320, 560}, {255, 0, 0, 255}));  // red alone
  EXPECT_TRUE(ColorAt(*world, {640, 560}, {0, 0, 128, 255}));        // blue at half alpha on black
  EXPECT_TRUE(ColorAt(*world, {640 + 300 - 25, 560}, {255, 255, 0, 255}));
  EXPECT_TRUE(ColorAt(*world, {640 + 300 + 25, 560}, {0, 255, 255, 255}));
  EXPECT_TRUE(ColorAt(*world, {640, 700}, {0, 0, 0, 255}));  // background

  // The label drew white text somewhere in its row; the GUI box covers its corner of the screen.
  int white = 0;
  for (int x = 640 - 200; x < 640 + 200; x += 2)
    if (world->PixelAt({static_cast<float>(x), 160}).r > 200) ++white;
  EXPECT_GT(white, 10);
  EXPECT_FALSE(ColorAt(*world, {1100, 720 - 70}, {0, 0, 0, 255}));
}

TEST_F(ScreenshotTest, SvgArtworkIsRasterisedOncePerSize) {
  BuildScene();
  const long before = engine::SpriteCache::RasterisationCount();
  world->Step(10);
  EXPECT_EQ(engine::SpriteCache::RasterisationCount(), before);
  // A new size settles: first a rounded size while it might still be moving, then the exact one.
  Node::Find("Red")->localScale = {2, 2};
  world->Step(3);
  EXPECT_EQ(engine::SpriteCache::RasterisationCount(), before + 1);
  world->Step(40);
  EXPECT_EQ(engine::SpriteCache::RasterisationCount(), before + 2);

  // A size that changes every frame reuses a few rounded sizes.
  const long settled = engine::SpriteCache::RasterisationCount();
  auto* green = Node::Find("Green")->GetComponent<engine::Sprite>();
  for (int i = 0; i < 60; ++i) {
    green->width = 100 + i;
    world->Step();
  }
  EXPECT_LE(engine::SpriteCache::RasterisationCount() - settled, 10);
}

TEST_F(ScreenshotTest, ScreenshotFilesArePngsOfTheFrame) {
  BuildScene();
  const std::string path = art.path() + "/shot.png";
  ASSERT_TRUE(world->ui().SaveScreenshot(path));
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> bytes(std::istreambuf_iterator<char>(in), {});
  ASSERT_GT(bytes.size(), 24u);
  EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
  auto be32 = [&](int at) { return bytes[at] << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3]; };
  EXPECT_EQ(be32(16), 1280);  // IHDR width and height
  EXPECT_EQ(be32(20), 720);
}

TEST_F(ScreenshotTest, TheScreenshotOptionSavesTheLastFrameAtShutdown) {
  world.reset();
  auto options = testing_support::World::HeadlessOptions();
  options.screenshotPath = art.path() + "/last.png";
  {
    testing_support::UiWorld last(options);
    last.Load([] {});
    last.Step(2);
    EXPECT_FALSE(std::filesystem::exists(options.screenshotPath));
  }
  EXPECT_GT(std::filesystem::file_size(options.screenshotPath), 100u);
}

// A headless run draws a frame only for a screenshot; layout and everything else still run.
TEST_F(ScreenshotTest, HeadlessFramesAreDrawnOnlyForScreenshots) {
  world.reset();
  auto options = testing_support::World::HeadlessOptions();
  options.drawHeadlessFrames = false;
  world = std::make_unique<testing_support::UiWorld>(options);
  BuildScene();
  const long before = engine::SpriteCache::RasterisationCount();
  world->Step(5);
  EXPECT_EQ(engine::SpriteCache::RasterisationCount(), before) << "nothing drawn for nobody";
  const std::string path = art.path() + "/scripted.png";
  world->ui().RequestScreenshot(path);
  world->Step();
  EXPECT_GT(engine::SpriteCache::RasterisationCount(), before);
  EXPECT_GT(std::filesystem::file_size(path), 100u);
  EXPECT_TRUE(ColorAt(*world, {640 - 430, 560}, {0, 255, 0, 255})) << "the green square";
}

// A window is drawn again only when something on it changes: a move, a text, a texture's pixels.
// Artwork on screen stays through a long quiet spell (frames that draw nothing stamp nothing), so
// the first change after it draws at once; artwork gone from the screen is still let go.
TEST_F(ScreenshotTest, ArtworkOnScreenOutlastsAQuietSpell) {
  BuildScene();
  world->Step(40);
  const long before = engine::SpriteCache::RasterisationCount();
  world->Step(1300);  // over twice the release age, nothing changing
  Node::Find("Green")->localPosition.x += 3;
  world->Step(1);
  EXPECT_EQ(engine::SpriteCache::RasterisationCount(), before) << "the artwork was made again after the quiet spell";

  const long long bytes = engine::SpriteCache::TextureBytes();
  Node::Find("Red")->SetActive(false);
  auto* title = Node::Find("Title")->GetComponent<engine::Label>();
  for (int i = 0; i < 700; ++i) {  // the screen keeps changing elsewhere
    title->text = i % 2 ? "HHHH" : "HHHI";
    world->Step();
  }
  EXPECT_LT(engine::SpriteCache::TextureBytes(), bytes) << "the hidden artwork's texture is kept";
}

TEST_F(ScreenshotTest, UnchangedFramesAreNotDrawnAgain) {
  BuildScene();
  world->Step(40);  // artwork settles at its exact size
  auto drawnOver = [&](int frames) {
    const long before = world->ui().drawnFrames();
    world->Step(frames);
    return world->ui().drawnFrames() - before;
  };
  EXPECT_EQ(drawnOver(10), 0) << "nothing changed";
  Node::Find("Green")->localPosition.x += 3;
  EXPECT_EQ(drawnOver(1), 1) << "a move";
  EXPECT_EQ(drawnOver(5), 0);
  Node::Find("Title")->GetComponent<engine::Label>()->text = "HHHI";
  EXPECT_EQ(drawnOver(1), 1) << "a text";
  auto* wave = Node::Find("Wave")->GetComponent<engine::TextureWidget>();
  wave->SetPixel(0, 0, {0, 0, 255, 255});
  wave->Apply();
  EXPECT_EQ(drawnOver(1), 1) << "new pixels";
  Node::Find("Dim")->GetComponent<engine::Panel>()->alpha = 0.25f;
  EXPECT_EQ(drawnOver(1), 1) << "a panel's alpha";
  EXPECT_EQ(drawnOver(5), 0);
  EXPECT_TRUE(ColorAt(*world, {640, 560}, {0, 0, 64, 255})) << "what is shown is the present state";
}

// Only the areas that changed are drawn again, and the window then holds exactly what drawing
// everything would: a turning, a moving and a vanishing widget over and under the others. Without
// a GUI over the widgets only those areas go to the window as well.
class PartialRedrawTest : public ScreenshotTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PartialRedrawTest, PartialRedrawsEqualAFullDraw) {
  BuildScene(GetParam());
  world->Step(40);
  auto expectShownEqualsFull = [&](const char* what) {
    std::vector<engine::Rgba8> shown, full;
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    ASSERT_TRUE(world->ui().ReadShownPixels(shown, w1, h1));
    ASSERT_TRUE(world->ui().CapturePixels(full, w2, h2));
    ASSERT_EQ(w1 * h1, w2 * h2);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < shown.size(); ++i)
      differing += shown[i].r != full[i].r || shown[i].g != full[i].g || shown[i].b != full[i].b;
    EXPECT_EQ(differing, 0u) << what;
  };
  Node::Find("Red")->localRotation = 33;
  world->Step();
  expectShownEqualsFull("a turned square");
  Node::Find("Green")->localPosition.x += 57;
  world->Step();
  expectShownEqualsFull("a moved square over another");
  Node::Find("Blue")->SetActive(false);
  world->Step();
  expectShownEqualsFull("a square gone from under a panel");
  Node::Find("Red")->localRotation = 0;
  Node::Find("Title")->GetComponent<engine::Label>()->text = "HI";
  world->Step();
  expectShownEqualsFull("a shorter text");
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutGui, PartialRedrawTest, ::testing::Bool());

// A sprite's texture is looked up again when its artwork changes or the cache lets textures go.
TEST_F(ScreenshotTest, SpritesFollowTheirArtworkAndTheCacheLettingGo) {
  BuildScene();
  world->Step(40);
  const Vec2 redPart{640 - 320, 560};  // the part of Red that Green leaves free
  ASSERT_TRUE(ColorAt(*world, redPart, {255, 0, 0, 255}));
  Node::Find("Red")->GetComponent<engine::Sprite>()->spriteName = "Green";
  world->Step();
  EXPECT_TRUE(ColorAt(*world, redPart, {0, 255, 0, 255})) << "new artwork";
  engine::SpriteCache::ClearTextures();
  world->Step();
  EXPECT_TRUE(ColorAt(*world, redPart, {0, 255, 0, 255})) << "drawn from a new texture";
  engine::SpriteCache::ReleaseUnused(-1);
  world->Step();
  EXPECT_TRUE(ColorAt(*world, redPart, {0, 255, 0, 255})) << "and again";
}

// The software renderer's turned pictures are made once per angle and then drawn unturned: the
// pixels equal drawing each picture turned, and a picture held at its angle is not turned again.
TEST_F(ScreenshotTest, KeptTurnedPicturesDrawTheSamePixelsAsTurningEachTime) {
  BuildScene();
  engine::UiRenderer* renderer = world->ui().renderer();
  ASSERT_NE(renderer, nullptr);
  if (!renderer->cacheRotations) GTEST_SKIP() << "not the software renderer";
  world->Step(40);
  Node::Find("Red")->localRotation = 33.3f;
  Node::Find("Green")->localRotation = -101;
  Node::Find("Green")->localPosition.x += 0.6f;  // off the pixel grid
  Node::Find("Wave")->localScale = {-1, 1};      // flipped only
  Node::Find("Title")->localRotation = 12;
  world->Step();
  auto capture = [&](bool kept) {
    renderer->cacheRotations = kept;
    std::vector<engine::Rgba8> pixels;
    int w = 0, h = 0;
    EXPECT_TRUE(world->ui().CapturePixels(pixels, w, h));
    return pixels;
  };
  const long before = renderer->rotationsMade();
  const auto kept = capture(true);
  EXPECT_EQ(renderer->rotationsMade(), before) << "made while the frame was drawn, not again";
  const auto direct = capture(false);
  ASSERT_EQ(kept.size(), direct.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < kept.size(); ++i)
    differing += kept[i].r != direct[i].r || kept[i].g != direct[i].g || kept[i].b != direct[i].b;
  EXPECT_EQ(differing, 0u);
  EXPECT_TRUE(ColorAt(*world, {640 - 350, 560}, {255, 0, 0, 255})) << "the turned red square is drawn";

  renderer->cacheRotations = true;
  Node::Find("Red")->localRotation = 40;
  world->Step();
  EXPECT_EQ(renderer->rotationsMade(), before + 1) << "only the picture whose angle changed";
}

}  // namespace
