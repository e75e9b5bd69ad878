/*
 * Taps, presses and drags buttons in a simulated interface world and checks which handlers run, in
 * what order, and which colour the button ends up with. Each test builds its nodes inside
 * world.Load, subscribes to onClick or attaches a Recorder, then sends pointer input and compares
 * the calls or counts. Colours change over time, so the fade tests step the world before comparing
 * them.
 */
#include "engine/ui/button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/input/pointer_handler.h"
#include "engine/ui/box_collider.h"
#include "engine/ui/sprite.h"
#include "support/ui_world.h"

namespace {

using engine::Node;

// Writes the pointer calls its node receives as words, so a test can compare the whole sequence at
// once. The log pointer must be set before the first input, as the handlers use it unchecked.
struct Recorder : engine::Component, engine::PointerHandler {
  std::vector<std::string>* log = nullptr;
  void OnPress(bool p) override { log->push_back(p ? "press" : "release"); }
  void OnClick() override { log->push_back("click"); }
  void OnDrag(engine::Vec2) override { log->push_back("drag"); }
};

// Buttons are 100 by 60, so two at the same place overlap fully and the greater depth lies on top.
engine::Button& MakeButton(const std::string& name, engine::Vec2 at, int depth = 0) {
  Node& n = Node::Create(name);
  n.localPosition = at;
  auto& s = n.AddComponent<engine::Sprite>();
  s.SetSize(100, 60);
  s.depth = depth;
  return n.AddComponent<engine::Button>();
}

TEST(Button, HandlersRunInOrderAndMayBeRemovedDuringAClick) {
  testing_support::UiWorld world;
  engine::Button* button = nullptr;
  world.Load([&] { button = &MakeButton("Play", {200, 200}); });
  std::vector<std::string> calls;
  engine::Subscription second;
  // Changing the handler list from inside a call must not disturb the call in progress. Tap one:
  // "first" drops "second" and adds "added", which has to wait, leaving first, third. Tap two runs
  // the waiting one and adds another that waits in turn, so "added" shows once, not twice.
  button->onClick.SubscribeForever([&] {
    calls.push_back("first");
    second.Reset();  // removed before its turn: not called
    button->onClick.SubscribeForever([&] { calls.push_back("added"); });
  });
  second = button->onClick.Subscribe([&] { calls.push_back("second"); });
  button->onClick.SubscribeForever([&] { calls.push_back("third"); });

  world.Tap(button->node());
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
  calls.clear();
  world.Tap(button->node());
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "third", "added"}));
}

TEST(Button, DisabledButtonLetsTheClickThroughToWhatIsBelow) {
  testing_support::UiWorld world;
  engine::Button *below = nullptr, *above = nullptr;
  world.Load([&] {
    below = &MakeButton("Below", {200, 200}, 0);
    above = &MakeButton("Above", {200, 200}, 1);
  });
  int belowClicks = 0, aboveClicks = 0;
  below->onClick.SubscribeForever([&] { ++belowClicks; });
  above->onClick.SubscribeForever([&] { ++aboveClicks; });
  world.Tap(above->node());
  above->SetIsEnabled(false);
  EXPECT_FALSE(above->isEnabled());
  // The same spot is tapped again, but now only the lower button counts it, so both counts end at
  // 1.
  world.Tap(above->node());
  EXPECT_EQ(aboveClicks, 1);
  EXPECT_EQ(belowClicks, 1);
  world.StepSeconds(0.3);
  EXPECT_EQ(above->target->color, above->disabledColor);
  above->SetIsEnabled(true);
  world.Tap(above->node());
  EXPECT_EQ(aboveClicks, 2);
}

TEST(Button, ButtonsDisabledByTheSceneBuilderStayDisabled) {
  testing_support::UiWorld world;
  engine::Button* b = nullptr;
  world.Load([&] {
    b = &MakeButton("Save", {200, 200});
    b->SetIsEnabled(false);
  });
  int clicks = 0;
  b->onClick.SubscribeForever([&] { ++clicks; });
  world.Tap(b->node());
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(b->isEnabled());
  // The colour is compared without stepping any time first, unlike in the test above, where the
  // button was disabled after loading.
  EXPECT_EQ(b->target->color, b->disabledColor);
}

TEST(Button, PressDragAndClickReachTheNodeThatWasPressed) {
  testing_support::UiWorld world;
  std::vector<std::string> log;
  engine::Button* b = nullptr;
  world.Load([&] {
    b = &MakeButton("Pad", {300, 300});
    b->node().AddComponent<Recorder>().log = &log;
  });
  world.Tap(b->node());
  EXPECT_EQ(log, (std::vector<std::string>{"press", "release", "click"}));

  // A drag further than the click threshold is no click, and the release is reported wherever it is.
  log.clear();
  int clicks = 0;
  b->onClick.SubscribeForever([&] { ++clicks; });
  // The drag is made in 2 moves, which gives the two "drag" entries.
  world.DragFrom({300, 300}, {0, 200}, 2);
  EXPECT_EQ(log, (std::vector<std::string>{"press", "drag", "drag", "release"}));
  EXPECT_EQ(clicks, 0);

  // Releasing elsewhere after a small move is no click either.
  log.clear();
  world.PressAt({300, 300});
  world.ReleaseAt({900, 600});
  EXPECT_EQ(log, (std::vector<std::string>{"press", "drag", "release"}));
}

TEST(Button, PressedColourFadesInAndOutOnUnscaledTime) {
  testing_support::UiWorld world;
  engine::Button* b = nullptr;
  world.Load([&] {
    b = &MakeButton("Rec", {300, 300});
    // A fade of 0.1 s is over within each 0.15 s step below, so the colours can be compared
    // exactly.
    b->duration = 0.1f;
  });
  // With game time stopped, a fade that ran on scaled time would never move. The scale is global,
  // so it is set back to 1 at the end for the tests that follow.
  engine::Time::timeScale = 0;
  world.PressAt(testing_support::UiWorld::CenterOf(b->node()));
  world.StepSeconds(0.15);
  EXPECT_EQ(b->target->color, b->pressedColor);
  world.ReleaseAt(testing_support::UiWorld::CenterOf(b->node()));
  world.StepSeconds(0.15);
  EXPECT_EQ(b->target->color, b->normalColor);
  engine::Time::timeScale = 1;
}

}  // namespace
