/*
 * Builds a scene with one UIKnob over an 80 x 80 foreground sprite and drives it by SetValue,
 * drags and taps. The value stays within 0 to 1, turns the foreground and is reported through
 * OnValueChange, whose values collect in `seen`.
 */
#include <gtest/gtest.h>

#include "console/ui_knob.h"
#include "engine/core/node.h"
#include "engine/ui/circle_collider.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_root.h"
#include "support/ui_world.h"

namespace console_tests {
namespace {

class KnobTest : public testing::Test {
 protected:
  // The knob is configured and subscribed to inside the Load callback, early enough for `seen` to
  // catch the initial value too.
  void Build(float defaultValue = 0, float colliderScale = 1) {
    world.Load([&] {
      engine::Node& root = engine::Node::Create("UI Root");
      root.AddComponent<engine::UiRoot>();
      engine::Node& knobNode = engine::Node::Create("Knob", &root);
      foreground = &engine::Node::Create("Foreground", &knobNode);
      foreground->AddComponent<engine::Sprite>().SetSize(80, 80);
      knob = &knobNode.AddComponent<console::UIKnob>();
      knob->foreground = foreground;
      knob->default_value = defaultValue;
      knob->collider_scale = colliderScale;
      knob->OnValueChange.SubscribeForever([this] { seen.push_back(knob->value()); });
    });
  }

  testing_support::UiWorld world;
  console::UIKnob* knob = nullptr;
  engine::Node* foreground = nullptr;
  std::vector<float> seen;
};

TEST_F(KnobTest, ValueTurnsTheForegroundClockwise) {
  Build();
  EXPECT_FLOAT_EQ(knob->value(), 0);
  EXPECT_FLOAT_EQ(foreground->localRotation, 135);  // drawn at the middle, turned to -135
  knob->SetValue(1);
  // The full range is 270 degrees: rotation = 135 - 270 x value, so 0.75 gives -67.5.
  EXPECT_FLOAT_EQ(foreground->localRotation, -135);
  knob->SetValue(0.75f);
  EXPECT_FLOAT_EQ(foreground->localRotation, -67.5f);
  // Out-of-range input is clamped and still reported, which is the last 0 in `seen`.
  knob->SetValue(-3);
  EXPECT_FLOAT_EQ(knob->value(), 0);
  EXPECT_EQ(seen, (std::vector<float>{0, 1, 0.75f, 0}));
}

TEST_F(KnobTest, VerticalDragIsClamped) {
  Build();
  world.DragFrom(testing_support::UiWorld::CenterOf(knob->node()), {0, 300}, 6);
  EXPECT_FLOAT_EQ(knob->value(), 1);
  // 100 pixels down take off half the range, so 200 cover it all; the 30 sideways do not count.
  world.DragFrom(testing_support::UiWorld::CenterOf(knob->node()), {30, -100}, 4);
  EXPECT_NEAR(knob->value(), 0.5f, 1e-5);
}

TEST_F(KnobTest, DoubleTapRestoresDefault) {
  Build(0.5f);
  knob->SetValue(0.9f);
  const engine::Vec2 centre = testing_support::UiWorld::CenterOf(knob->node());
  // A single tap must leave the value alone.
  world.TapAt(centre);
  EXPECT_FLOAT_EQ(knob->value(), 0.9f);
  world.TapAt(centre);
  EXPECT_FLOAT_EQ(knob->value(), 0.5f);
}

TEST_F(KnobTest, HitAreaFromForegroundSprite) {
  Build(0, 1.5f);
  auto* circle = knob->node().GetComponent<engine::CircleCollider>();
  ASSERT_NE(circle, nullptr);
  // Half the sprite's width times the scale: 40 x 1.5 = 60.
  EXPECT_FLOAT_EQ(circle->radius, 60);
}

}  // namespace
}  // namespace console_tests
