// The help tour: what it shows, in which order, for how long.
#include <gtest/gtest.h>

#include <string>

#include "console/buttons_control.h"
#include "console/info_show.h"
#include "console/other_button_control.h"
#include "engine/core/node.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tween_position.h"
#include "support/world.h"

namespace {

using engine::Node;

class HelpTourTest : public ::testing::Test {
 protected:
  HelpTourTest() {
    world.Load([this] {
      Node& root = Node::Create("UI Root");
      backdrop = &Node::Create("Backdrop", &root).AddComponent<engine::Sprite>();
      backdrop->alpha = 0;
      tour = &Node::Create("HelpTour", &root).AddComponent<console::InfoShow>();
      tour->bg = &backdrop->node();
      // Both arrays are filled from index 1, and there is one label more than there are buttons:
      // the third step has text but nothing to open.
      for (int i = 1; i <= 3; ++i) {
        auto& label = Node::Create("TourLabel" + std::to_string(i), &root).AddComponent<engine::Label>();
        label.alpha = 0;
        tour->labels[i] = &label.node();
      }
      for (int i = 1; i <= 2; ++i) {
        Node& panel = Node::Create("Panel" + std::to_string(i), &root);
        panel.AddComponent<engine::TweenPosition>().to = {100, 0};
        auto& button =
            Node::Create(i == 1 ? "Pads1Btn" : "RightEffectsBtn", &root).AddComponent<console::OtherButtonControl>();
        button.obj1 = &panel;
        tour->btns[i] = &button;
      }
      info = &Node::Create("InfoBtn", &root).AddComponent<console::ButtonsControl>();
      info->dopObj1 = &tour->node();
    });
  }

  // What the tour shows now: the backdrop, the shown labels, the open and enlarged buttons.
  std::string Shown() const {
    // The parts are joined in a fixed order, labels before buttons and open before big, which the
    // timeline strings must follow. Alpha 1 and scale 1.5 are compared exactly, so a label or
    // button halfway there is left out.
    std::string out = backdrop->alpha == 0 ? "-" : "dim";
    for (int i = 1; i <= 3; ++i)
      if (tour->labels[i]->GetComponent<engine::Label>()->alpha == 1) out += " label" + std::to_string(i);
    for (int i = 1; i <= 2; ++i) {
      const console::OtherButtonControl* button = tour->btns[i];
      if (button->state) out += " open" + std::to_string(i);
      if (button->node().localScale.x == 1.5f) out += " big" + std::to_string(i);
    }
    return out;
  }

  // Frames of a binary fraction of a second: the steps fall on frame times exactly.
  testing_support::World world{testing_support::World::HeadlessOptions(1.0 / 16)};
  console::InfoShow* tour = nullptr;
  console::ButtonsControl* info = nullptr;
  engine::Sprite* backdrop = nullptr;
};

TEST_F(HelpTourTest, InfoButtonPresentsTwoButtonsThenTheLastLabelForTenSeconds) {
  info->Click();
  // Read before any step, so the click itself must dim the backdrop.
  EXPECT_FLOAT_EQ(backdrop->alpha, 0.7f);
  // Times count from the click. At 3 and 7 s the button is closed and no longer enlarged while the
  // backdrop stays dim. The checks at 9.9 and 10.1 s enclose the end of the whole tour, so the ten
  // seconds are not label 3's alone.
  const struct {
    double at;
    const char* shown;
  } timeline[] = {{1, "dim label1 open1 big1"}, {3, "dim"}, {5, "dim label2 open2 big2"}, {7, "dim"},
                  {9.9, "dim label3"},          {10.1, "-"}};
  double now = 0;
  for (const auto& step : timeline) {
    // Only the difference from the previous row is stepped, for example 5 - 3 = 2 s, because the
    // world keeps its time between rows.
    world.StepSeconds(step.at - now);
    now = step.at;
    EXPECT_EQ(Shown(), step.shown) << "at " << step.at << " s";
  }
  // Shown() reports only a scale of exactly 1.5, so the return to 1 needs its own check.
  EXPECT_EQ(tour->btns[1]->node().localScale.x, 1);
  EXPECT_EQ(tour->btns[2]->node().localScale.x, 1);
  EXPECT_FALSE(tour->IsInvoking()) << "the tour has ended";
}

}  // namespace
