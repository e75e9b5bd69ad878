/*
 * Tests input from simulated taps, drags and key events up to what a component or a polling caller
 * sees. Knob counts the pointer callbacks it gets through its circle collider, while key states
 * are read from the static Input after each step. Injected keys show up with the next step, so
 * each injection is followed by one.
 */
#include <gtest/gtest.h>

#include "engine/core/node.h"
#include "engine/input/input.h"
#include "engine/input/pointer_handler.h"
#include "engine/ui/circle_collider.h"
#include "support/ui_world.h"

namespace {

using engine::Input;
using engine::Key;
using engine::Node;

struct Knob : engine::Component, engine::PointerHandler {
  int clicks = 0, doubles = 0;
  engine::Vec2 dragged;
  void OnClick() override { ++clicks; }
  void OnDoubleClick() override { ++doubles; }
  // Deltas are summed, so the test can compare the total with the way the pointer went.
  void OnDrag(engine::Vec2 d) override { dragged = dragged + d; }
};

class PointerTest : public ::testing::Test {
 protected:
  testing_support::UiWorld world;
  Knob* knob = nullptr;
  void SetUp() override {
    world.Load([&] {
      Node& n = Node::Create("Knob");
      n.localPosition = {400, 400};
      n.AddComponent<engine::CircleCollider>().radius = 60;
      knob = &n.AddComponent<Knob>();
    });
    world.Step();
  }
};

TEST_F(PointerTest, TwoQuickTapsMakeOneDoubleClickAndSlowOnesDoNot) {
  world.TapAt({400, 400});
  world.TapAt({410, 400});
  // Each tap counts as a click, and the second also raises the double click. The 10 pixels between
  // them are close enough for a pair.
  EXPECT_EQ(knob->clicks, 2);
  EXPECT_EQ(knob->doubles, 1);
  world.TapAt({400, 400});  // starts a new pair
  world.StepSeconds(0.5);
  // Too late to pair with the tap before, but it opens a new pair, which the next tap completes.
  world.TapAt({400, 400});
  EXPECT_EQ(knob->doubles, 1);
  world.TapAt({400, 400});
  EXPECT_EQ(knob->doubles, 2);
}

TEST_F(PointerTest, DragDeltasAddUpToThePointerTravelInUiPixels) {
  // The pointer ends far outside the radius of 60, yet the knob that was pressed keeps receiving
  // the drag.
  world.DragFrom({400, 400}, {30, -300}, 5);
  EXPECT_NEAR(knob->dragged.x, 30, 1e-3);
  EXPECT_NEAR(knob->dragged.y, -300, 1e-3);
  EXPECT_EQ(knob->clicks, 0);
  EXPECT_EQ(Input::PointerPosition(), (engine::Vec2{430, 100}));
}

TEST(Keys, DownHeldAndUpEachHoldForTheRightFrames) {
  testing_support::UiWorld world;
  world.Load([] {});
  Input::InjectKeyDown(Key::S);
  world.Step();
  EXPECT_TRUE(Input::GetKeyDown(Key::S));
  EXPECT_TRUE(Input::GetKey(Key::S));
  // A repeated down event must not look like a new press: GetKeyDown is true only for the frame of
  // the first one, while GetKey stays true until the release.
  Input::InjectKeyDown(Key::S);  // repeat while held
  world.Step();
  EXPECT_FALSE(Input::GetKeyDown(Key::S));
  EXPECT_TRUE(Input::GetKey(Key::S));
  Input::InjectKeyUp(Key::S);
  world.Step();
  EXPECT_TRUE(Input::GetKeyUp(Key::S));
  EXPECT_FALSE(Input::GetKey(Key::S));
  // GetKeyUp likewise lasts a single frame.
  world.Step();
  EXPECT_FALSE(Input::GetKeyUp(Key::S));
  EXPECT_TRUE(Input::BackKeyDown() == false);
  Input::InjectKeyDown(Key::Escape);
  world.Step();
  EXPECT_TRUE(Input::BackKeyDown());
}

TEST(Keys, NamesRoundTripAndDeviceServicesHaveDesktopDefaults) {
  for (Key k : {Key::A, Key::Alpha0, Key::Space, Key::Comma, Key::LeftCommand, Key::F12, Key::BackQuote})
    EXPECT_EQ(engine::KeyFromName(engine::KeyName(k)), k);
  EXPECT_EQ(engine::KeyFromName("S"), Key::S);
  EXPECT_EQ(engine::KeyFromName("="), Key::Equals);
  EXPECT_EQ(engine::KeyFromName("nope"), Key::None);

  // Input is shared by all tests in the process, so acceleration is brought back to zero before
  // its default is checked, and Reset is called again at the end.
  Input::Reset();
  EXPECT_FLOAT_EQ(Input::acceleration().SqrMagnitude(), 0);
  Input::SetAcceleration({0, 2, 1});
  // The squared length of (0, 2, 1) is 0 + 4 + 1 = 5.
  EXPECT_FLOAT_EQ(Input::acceleration().SqrMagnitude(), 5);
  Input::SetClipboardText("Night Drive 124");
  EXPECT_EQ(Input::ClipboardText(), "Night Drive 124");
  Input::Reset();
}

}  // namespace
