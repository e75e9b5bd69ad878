/*
 * Checks a slider's value, the change event and the stretched foreground. Values are set directly
 * or by pressing and dragging at screen positions, and the results are read from the value and the
 * foreground's world rectangle. MakeSlider has to run inside a world's Load callback, and the
 * slider it returns is used only while that world lives.
 */
#include "engine/ui/slider.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/node.h"
#include "engine/ui/box_collider.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/sprite.h"
#include "support/ui_world.h"

namespace {

using engine::Node;

// A 400 x 40 slider centred at (640, 200); its foreground is a child of the same size.
engine::Slider& MakeSlider(
    engine::ProgressBar::FillDirection direction = engine::ProgressBar::FillDirection::LeftToRight) {
  // The slider spans x = 440 to 840, which the expected positions below are worked out from.
  Node& n = Node::Create("CrossFade");
  n.localPosition = {640, 200};
  n.AddComponent<engine::Sprite>().SetSize(400, 40);
  n.AddComponent<engine::BoxCollider>();
  Node& fg = Node::Create("Foreground", &n);
  auto& fill = fg.AddComponent<engine::Sprite>();
  fill.SetSize(400, 40);
  auto& slider = n.AddComponent<engine::Slider>();
  slider.foreground = &fill;
  slider.fillDirection = direction;
  return slider;
}

TEST(Slider, ValueIsClampedAndChangesAreNotifiedOnce) {
  testing_support::World world;
  engine::Slider* s = nullptr;
  world.Load([&] { s = &MakeSlider(); });
  // 0.95 + 0.1 is clamped to 1, 1.5 is clamped to the same 1 and so not reported, and -2 becomes
  // 0. The silent change to 0.5 takes effect but adds no entry.
  std::vector<float> seen;
  s->onChange.SubscribeForever([&](float v) { seen.push_back(v); });
  s->SetValue(0.95f);
  s->SetValue(s->value() + 0.1f);
  s->SetValue(1.5f);  // already at 1: no change, no notification
  s->SetValue(-2);
  s->SetValueSilently(0.5f);
  EXPECT_EQ(seen, (std::vector<float>{0.95f, 1.f, 0.f}));
  EXPECT_FLOAT_EQ(s->value(), 0.5f);
}

TEST(Slider, ForegroundStretchesFromTheFillStart) {
  testing_support::World world;
  engine::Slider* s = nullptr;
  world.Load([&] { s = &MakeSlider(); });
  world.Step();
  // A quarter of 400 is 100, and the left edge stays at 440.
  s->SetValue(0.25f);
  const engine::Rect r = s->foreground->WorldRect();
  EXPECT_NEAR(r.x, 440, 0.01);
  EXPECT_NEAR(r.width, 100, 0.01);
}

TEST(Slider, PressAndDragMoveTheValueToThePointer) {
  testing_support::UiWorld world;
  engine::Slider* s = nullptr;
  world.Load([&] { s = &MakeSlider(); });
  world.Step();
  // (540 - 440) / 400 = 0.25.
  world.PressAt({540, 200});  // a quarter along
  EXPECT_NEAR(s->value(), 0.25f, 1e-4);
  world.DragFrom({540, 200}, {1000, 0});  // far past the right end
  EXPECT_FLOAT_EQ(s->value(), 1.f);
}

TEST(Slider, RightToLeftCountsFromTheRightEdge) {
  testing_support::UiWorld world;
  engine::Slider* s = nullptr;
  world.Load([&] { s = &MakeSlider(engine::ProgressBar::FillDirection::RightToLeft); });
  world.Step();
  // Counted from the right: (840 - 740) / 400 = 0.25, and the fill stays fixed to the right edge.
  world.PressAt({740, 200});
  EXPECT_NEAR(s->value(), 0.25f, 1e-4);
  EXPECT_NEAR(s->foreground->WorldRect().xMax(), 840, 0.01);
}

}  // namespace
