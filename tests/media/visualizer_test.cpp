/*
 * Checks a visualizer that copies a template sprite into bars or grid cells and drives their
 * colour, alpha and anchors from sound spectra. The band and brightness formulas are tested as
 * plain functions; the other tests build a small node tree and step the world, which must happen
 * before the copies are looked up. Spectra then go straight into ShowSpectra, or come from a
 * played tone in the last test. Levels pass through `total`, which holds peaks from one frame to
 * the next, so the order of the calls within a test matters.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "engine/audio/audio_voice.h"
#include "engine/core/node.h"
#include "engine/ui/anchor.h"
#include "engine/ui/sprite.h"
#include "media/visualizer_init.h"
#include "support/audio_signal.h"
#include "support/audio_world.h"
#include "support/world.h"

using media::VisualizerInit;

namespace {

// Red, green and blue differ within each colour, so swapped channels show up. The alpha of 0.8 is
// never expected on an element, because alpha is set apart from the colour.
constexpr engine::Color kDown{0.2f, 0.4f, 0.6f, 0.8f};
constexpr engine::Color kUp{1.0f, 0.0f, 0.5f, 1.0f};

// With `line` set, a bar is one element; otherwise it is a run of cells. Horizontal bars are rows,
// so ynum counts the bars and xnum the cells; vertical bars swap the two. A 4 by 10 vertical line
// layout thus has 4 elements.
struct Layout {
  bool horizontal, line;
  int xnum, ynum;
};

// "Vis" with its frame "Visualizer_BG" and the template "Visualizer_element" inside it.
VisualizerInit& BuildVisualizer(const Layout& l, float dark = 0.5f) {
  auto& root = engine::Node::Create("Vis");
  auto& frame = engine::Node::Create("Visualizer_BG", &root);
  frame.AddComponent<engine::Sprite>().SetSize(400, 200);
  auto& model = engine::Node::Create("Visualizer_element", &frame).AddComponent<engine::Sprite>();
  // The name and depth serve as marks: the layout test looks for them on every copy.
  model.spriteName = "bar";
  model.depth = 3;
  auto& vis = root.AddComponent<VisualizerInit>();
  vis.C_down = kDown;
  vis.C_up = kUp;
  vis.V_dark = dark;
  vis.isHorizontal = l.horizontal;
  vis.isVerticalColor = l.line;
  vis.V_xnum = l.xnum;
  vis.V_ynum = l.ynum;
  return vis;
}

std::vector<engine::Sprite*> Elements(const VisualizerInit& vis) {
  std::vector<engine::Sprite*> out;
  // Children marked as destroyed are passed over, so the template isn't counted once it has been
  // removed.
  for (const auto& child : vis.Obj_frame->children())
    if (!child->isDestroyed())
      if (auto* s = child->GetComponent<engine::Sprite>()) out.push_back(s);
  return out;
}

void ExpectColor(engine::Color got, engine::Color want) {
  EXPECT_NEAR(got.r, want.r, 1e-5f);
  EXPECT_NEAR(got.g, want.g, 1e-5f);
  EXPECT_NEAR(got.b, want.b, 1e-5f);
  EXPECT_NEAR(got.a, want.a, 1e-5f);
}

// Brightness scales the colour channels only; alpha is given outright. Halfway between kDown and
// kUp at brightness 0.5, red is (0.2 + 0.4) * 0.5 = 0.3.
engine::Color Mix(engine::Color a, engine::Color b, float t, float bright, float alpha) {
  return {(a.r + (b.r - a.r) * t) * bright, (a.g + (b.g - a.g) * t) * bright, (a.b + (b.b - a.b) * t) * bright, alpha};
}

// Spectra that make every bin of `total` reach `level` from one source.
std::array<float, 128> EvenSpectrum(float level) {
  std::array<float, 128> s{};
  // Undoes the weighting by bin + 1 and the sum of both channels. For level 0.5, bin 4 holds 0.05
  // per channel, and (0.05 + 0.05) * 5 is 0.5 again at a gain of 1.
  for (int i = 0; i < 128; ++i) s[i] = level / 2 / float(i + 1);
  return s;
}

TEST(VisualizerTest, BandsAtThreeQuartersAndTenBars) {
  // Three quarters of 128 bins is 96, or 9.6 per bar, with the edges rounded down: bar 1 runs from
  // 9.6 to 19.2, hence 9 to 19. The end is exclusive, so neighbouring bands share no bin and leave
  // no gap.
  const std::vector<std::pair<int, int>> expected = {{0, 9},   {9, 19},  {19, 28}, {28, 38}, {38, 48},
                                                     {48, 57}, {57, 67}, {67, 76}, {76, 86}, {86, 96}};
  for (int k = 0; k < 10; ++k) {
    const auto band = VisualizerInit::BandRange(k, 10, 0.75f);
    EXPECT_EQ(band.first, expected[size_t(k)].first) << "bar " << k;
    EXPECT_EQ(band.end, expected[size_t(k)].second) << "bar " << k;
  }
  // More bars than used bins: some bands are empty.
  int empty = 0;
  // Twelve bins can fill only 12 of the 20 bars, one each. Bar 0 is already empty, as both its
  // edges round down to 0.
  for (int k = 0; k < 20; ++k) {
    const auto band = VisualizerInit::BandRange(k, 20, 0.1f);  // 12 bins
    empty += band.first >= band.end;
  }
  EXPECT_EQ(empty, 8);
}

TEST(VisualizerTest, BrightnessIsOneInTheMiddleAndDarkAtTheEnds) {
  struct Case {
    int n;
    float dark;
    std::vector<float> expected;
  };
  // Brightness falls evenly with the distance from the centre. With 4 bars the centre lies at 1.5,
  // so bar 1 is a third of the way out and gets 2/3; no bar of an even count reaches 1. A single
  // bar counts as the middle, not as an end.
  const std::vector<Case> cases = {
      {1, 0.1f, {1}},
      {2, 0.3f, {0.3f, 0.3f}},
      {5, 0.2f, {0.2f, 0.6f, 1, 0.6f, 0.2f}},
      {4, 0, {0, 2 / 3.f, 2 / 3.f, 0}},
  };
  for (const Case& c : cases)
    for (int k = 0; k < c.n; ++k)
      EXPECT_NEAR(VisualizerInit::Brightness(k, c.n, c.dark), c.expected[size_t(k)], 1e-6f) << c.n << " bars, " << k;
}

TEST(VisualizerTest, LayoutsPlaceInvisibleCopiesOfTheTemplate) {
  struct Case {
    const char* name;
    Layout layout;
    size_t elements;
    int bar, cell;                   // the element checked
    float left, right, bottom, top;  // its anchors
    engine::Color color;             // its colour (alpha 0)
  };
  // A margin of 0.01 on each side of the frame leaves 0.98 to share among the columns or rows.
  const float cw4 = 0.98f / 4, rh3 = 0.98f / 3, rh10 = 0.98f / 10;
  // A cell's blend is its index over the cell count, so the last of 4 stops at 3/4 and never
  // reaches kUp. Lines start at blend 0; a horizontal one starts with no length, a vertical one at
  // full height.
  const std::vector<Case> cases = {
      {"horizontal grid",
       {true, false, 4, 3},
       12,
       1,
       2,
       0.01f + 2 * cw4,
       0.01f + 3 * cw4,
       0.01f + rh3,
       0.01f + 2 * rh3,
       Mix(kDown, kUp, 2 / 4.f, 1, 0)},
      {"horizontal grid, outer row",
       {true, false, 4, 3},
       12,
       0,
       1,
       0.01f + cw4,
       0.01f + 2 * cw4,
       0.01f,
       0.01f + rh3,
       Mix(kDown, kUp, 1 / 4.f, 0.5f, 0)},
      {"horizontal grid of one row",
       {true, false, 4, 1},
       4,
       0,
       3,
       0.01f + 3 * cw4,
       0.99f,
       0.01f,
       0.99f,
       Mix(kDown, kUp, 3 / 4.f, 1, 0)},
      {"vertical grid",
       {false, false, 4, 3},
       12,
       0,
       2,
       0.01f,
       0.01f + cw4,
       0.01f + 2 * rh3,
       0.99f,
       Mix(kDown, kUp, 2 / 3.f, 0.5f, 0)},
      {"horizontal line",
       {true, true, 1, 10},
       10,
       3,
       0,
       0.01f,
       0.01f,
       0.01f + 3 * rh10,
       0.01f + 4 * rh10,
       Mix(kDown, kUp, 0, 0.5f + 0.5f * (1 - 3 / 9.f), 0)},
      {"vertical line",
       {false, true, 4, 10},
       4,
       1,
       0,
       0.01f + cw4,
       0.01f + 2 * cw4,
       0.01f,
       0.99f,
       Mix(kDown, kUp, 0, 0.5f + 0.5f * (1 - 1 / 3.f), 0)},
      {"no bars", {false, true, 0, 10}, 0, 0, 0, 0, 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::World w;
    VisualizerInit* vis = nullptr;
    w.Load([&] { vis = &BuildVisualizer(c.layout); });
    // After these steps the copies exist and the template is gone from the frame.
    w.Step(2);
    EXPECT_FALSE(vis->Obj_frame->FindChild("Visualizer_element"));
    const auto elements = Elements(*vis);
    ASSERT_EQ(elements.size(), c.elements);
    for (auto* e : elements) {
      EXPECT_EQ(e->color.a, 0.0f);
      EXPECT_EQ(e->spriteName, "bar");
      EXPECT_EQ(e->depth, 3);
    }
    // Without bars there is no element to look up in Obj_clone.
    if (c.elements == 0) continue;
    // The bar index comes first in both directions, whether bars are rows or columns.
    engine::Sprite* e = vis->Obj_clone[size_t(c.bar)][size_t(c.cell)];
    ASSERT_TRUE(e);
    auto* anchor = e->GetComponent<engine::Anchor>();
    ASSERT_TRUE(anchor);
    // The anchors hang on the frame, so the relative values are fractions of its size.
    EXPECT_EQ(anchor->left.target, vis->Obj_frame);
    EXPECT_NEAR(anchor->left.relative, c.left, 1e-5f);
    EXPECT_NEAR(anchor->right.relative, c.right, 1e-5f);
    EXPECT_NEAR(anchor->bottom.relative, c.bottom, 1e-5f);
    EXPECT_NEAR(anchor->top.relative, c.top, 1e-5f);
    ExpectColor(e->color, c.color);
  }
}

TEST(VisualizerTest, WithoutSourcesNothingChanges) {
  testing_support::World w;
  VisualizerInit* vis = nullptr;
  w.Load([&] { vis = &BuildVisualizer({false, true, 8, 10}); });
  w.Step(20);
  for (auto* e : Elements(*vis)) EXPECT_EQ(e->color.a, 0.0f);
  for (float t : vis->total) EXPECT_EQ(t, 0.0f);
}

TEST(VisualizerTest, PeakHoldFallsByFivePercentAFrame) {
  testing_support::World w;
  VisualizerInit* vis = nullptr;
  w.Load([&] { vis = &BuildVisualizer({false, true, 8, 10}); });
  w.Step();
  std::array<float, 128> left{}, right{}, silence{};
  left[3] = 0.3f;
  right[3] = 0.2f;
  vis->V_mnog = 2;
  // The last argument is the number of sources the sums are divided by.
  vis->ShowSpectra(left, right, 1);
  EXPECT_FLOAT_EQ(vis->total[3], 2 * 0.5f * 4);  // gain x (left + right) x (bin + 1)
  vis->ShowSpectra(silence, silence, 1);
  EXPECT_FLOAT_EQ(vis->total[3], 4 * 0.95f);
  vis->ShowSpectra(silence, silence, 1);
  EXPECT_FLOAT_EQ(vis->total[3], 4 * 0.95f * 0.95f);
  vis->ShowSpectra(left, right, 2);  // two sources: the mean, 2, is below the held 3.61
  EXPECT_FLOAT_EQ(vis->total[3], 4 * 0.95f * 0.95f * 0.95f);
  left[3] = 5;
  // (5 + 0.2) * 2 * 4 = 41.6 replaces the held value outright, with no smoothing on the way up.
  vis->ShowSpectra(left, right, 1);  // a louder peak takes over at once
  EXPECT_FLOAT_EQ(vis->total[3], 2 * 5.2f * 4);
}

TEST(VisualizerTest, ALineFollowsItsLevelThenFadesKeepingItsLength) {
  testing_support::World w;
  VisualizerInit* vis = nullptr;
  w.Load([&] { vis = &BuildVisualizer({false, true, 10, 10}, 0.5f); });
  w.Step();
  const auto half = EvenSpectrum(0.5f);
  vis->ShowSpectra(half, half, 1);
  engine::Sprite* bar = vis->Obj_clone[2][0];
  auto* anchor = bar->GetComponent<engine::Anchor>();
  EXPECT_NEAR(anchor->top.relative, 0.01f + 0.98f * 0.5f, 1e-5f);
  ExpectColor(bar->color, Mix(kDown, kUp, 0.5f, vis->Vm_darker[2], 0.9f));

  // Silence once the held peak has died away: the bar keeps its length and fades in 45 frames.
  const std::array<float, 128> silence{};
  // Clearing the held peaks by hand skips their slow fall of 5% a frame; otherwise the bar would
  // go on following them instead of fading.
  vis->total.fill(0);
  for (int frame = 1; frame <= 45; ++frame) {
    vis->ShowSpectra(silence, silence, 1);
    // Starting at 0.9 and losing 0.02 a frame, alpha reaches 0 on frame 45.
    EXPECT_NEAR(bar->color.a, std::max(0.0f, 0.9f - 0.02f * frame), 1e-5f) << frame;
  }
  EXPECT_EQ(bar->color.a, 0.0f);
  EXPECT_NEAR(anchor->top.relative, 0.01f + 0.98f * 0.5f, 1e-5f);
  // The length stays, but the colour has gone back to kDown at this bar's brightness.
  ExpectColor(bar->color, Mix(kDown, kDown, 0, vis->Vm_darker[2], 0));
}

TEST(VisualizerTest, GridCellsLightUpToTheLevel) {
  testing_support::World w;
  VisualizerInit* vis = nullptr;
  w.Load([&] { vis = &BuildVisualizer({true, false, 5, 1}); });
  w.Step();
  const auto level = EvenSpectrum(0.5f);
  vis->ShowSpectra(level, level, 1);
  // Level 0.5 covers 2.5 of the 5 cells. Cells 0 and 1 are fully lit; cell 2, where the level
  // ends, gets the level times 1 - 2/5, which is 0.3; the rest stay dark.
  const std::vector<float> expected = {1, 1, 0.5f * (1 - 2 / 5.f), 0, 0};
  for (int j = 0; j < 5; ++j) EXPECT_NEAR(vis->Obj_clone[0][size_t(j)]->color.a, expected[size_t(j)], 1e-5f) << j;
}

TEST(VisualizerTest, ReadsTheWholeOutputAndVoicesScaledByTheirVolume) {
  struct Case {
    const char* name;
    bool listener, voice;
    float expected;  // total at the tone's bin
  };
  // A tone at the centre of bin 4 with amplitude 0.5 played at volume 0.5: the output holds 0.25.
  const std::vector<Case> cases = {
      {"whole output", true, false, (0.25f + 0.25f) * 5},
      {"voice times its volume", false, true, (0.25f + 0.25f) * 5},
      {"both, averaged", true, true, (0.25f + 0.25f) * 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::AudioWorld audio;
    engine::AudioVoice& deck = audio.AddVoice("Deck");
    // Bins are 44100 / 256 Hz wide, so this tone of about 689 Hz sits on bin 4 and its weight is
    // 5.
    deck.SetClip(testing_support::SineClip(4 * 44100.0 / 256, 1.0, 0.5f));
    deck.SetVolume(0.5f);
    deck.SetLoop(true);
    deck.Play();
    VisualizerInit& vis = BuildVisualizer({false, true, 10, 10});
    if (c.listener) vis.Obj_aud_list = &engine::Node::Create("Listener");
    if (c.voice) vis.Obj_aud_sor = {&deck.node()};
    audio.world().Step();  // set-up and the first reading, which starts the voice's spectrum
    audio.Render(2048);
    audio.world().Step();
    EXPECT_NEAR(vis.total[4], c.expected, 0.1f);
    // The weight grows with the bin number, yet leakage into higher bins must not overtake the
    // tone's own bin.
    EXPECT_EQ(*std::max_element(vis.total.begin(), vis.total.end()), vis.total[4]);
    EXPECT_GT(vis.Obj_clone[0][0]->color.a, 0.0f);
  }
}

}  // namespace
