/*
 * Drives the immediate-mode GUI with taps and drags, together with an ordinary button below it. A
 * menu component calls whatever drawing function the test has set, and the test then checks return
 * values, click counts and the window's rectangle. Frames are stepped around the input, because
 * controls answer from inside the drawing call.
 */
#include "engine/gui/gui.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/node.h"
#include "engine/ui/button.h"
#include "engine/ui/sprite.h"
#include "support/ui_world.h"

namespace {

using engine::Gui;
using engine::Node;
using engine::Rect;

struct Menu : engine::Component {
  std::function<void()> draw;
  void OnGUI() override {
    if (draw) draw();
  }
};

// GUI rectangles are window pixels from the top; at 1280 x 720 a UI point is (x, 720 - y).
engine::Vec2 Ui(float x, float y) { return {x, 720 - y}; }

// The button below covers x 500 to 900 and y 0 to 200 in window pixels, so (700, 80) lies over
// both it and the GUI button, and (550, 150) over it alone.
class GuiTest : public ::testing::Test {
 protected:
  testing_support::UiWorld world;
  Menu* menu = nullptr;
  engine::Button* under = nullptr;
  void SetUp() override {
    if (!world.ui().hasScreen()) GTEST_SKIP() << "no offscreen video driver";
    world.Load([&] {
      menu = &Node::Create("Menu").AddComponent<Menu>();
      Node& b = Node::Create("Below");
      b.localPosition = Ui(700, 100);
      b.AddComponent<engine::Sprite>().SetSize(400, 200);
      under = &b.AddComponent<engine::Button>();
    });
  }
};

TEST_F(GuiTest, ButtonsAnswerPressedOnceAndKeepTheClickFromWidgetsBelow) {
  int pressed = 0, widgetClicks = 0;
  under->onClick.SubscribeForever([&] { ++widgetClicks; });
  menu->draw = [&] {
    Gui::Box({640, 0, 640, 300}, "Custom Code Debug Menu", {});
    if (Gui::Button({660, 60, 200, 60}, "Back")) ++pressed;
  };
  world.Step(2);
  EXPECT_TRUE(Gui::IsOver({700, 80}));
  EXPECT_FALSE(Gui::IsOver({1000, 200}));  // the box alone lets presses through
  world.TapAt(Ui(700, 80));
  world.Step();
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(widgetClicks, 0);
  world.TapAt(Ui(550, 150));  // beside the GUI: the widget gets it
  EXPECT_EQ(widgetClicks, 1);
  EXPECT_EQ(pressed, 1);
}

TEST_F(GuiTest, TogglesFlipAndWindowsMoveByTheirTitleStrip) {
  bool collapsed = false;
  Rect window{20, 20, 600, 400};
  menu->draw = [&] {
    // Window returns the rectangle after any drag; without storing it the next frame would draw
    // the window in its old place.
    window = Gui::Window(123456, window, "VeltoLoggerConsole", [&] {
      collapsed = Gui::Toggle({10, 60, 200, 40}, collapsed, " Collapse", {}, {}, "Hide repeated messages.");
    });
  };
  world.Step(2);
  // The toggle's rectangle counts from the window's corner at (20, 20), so it covers x 30 to 230
  // and y 80 to 120; the tap lands at (50, 100).
  world.TapAt(Ui(30 + 20, 60 + 20 + 20));
  world.Step();
  EXPECT_TRUE(collapsed);
  // Starts 10 pixels below the window's top edge, in the title strip. The offset is in UI units
  // with y upwards, so -50 raises the window's y from 20 to 70.
  world.DragFrom(Ui(300, 30), {100, -50}, 4);  // right and down on the screen
  world.Step();
  EXPECT_NEAR(window.x, 120, 1);
  EXPECT_NEAR(window.y, 70, 1);
  EXPECT_TRUE(collapsed);
}

TEST(GuiOutsideThePass, CallsDoNothing) {
  EXPECT_FALSE(Gui::Available());
  EXPECT_FALSE(Gui::Button({0, 0, 10, 10}, "x"));
  // Outside the pass a toggle hands back the value it was given, so the caller's state does not
  // flip.
  EXPECT_TRUE(Gui::Toggle({0, 0, 10, 10}, true, "x"));
  const Rect r{1, 2, 3, 4};
  EXPECT_EQ(Gui::Window(1, r, "t", [] {}), r);
}

}  // namespace
