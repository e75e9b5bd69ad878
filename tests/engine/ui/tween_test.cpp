#include <gtest/gtest.h>

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/ui/panel.h"
#include "engine/ui/tween_alpha.h"
#include "engine/ui/tween_position.h"
#include "engine/ui/tween_scale.h"
#include "support/world.h"

namespace {

using engine::Node;

class TweenTest : public ::testing::Test {
 protected:
  // The fixed step makes positions predictable: five frames are 0.25 s, half of the slide.
  testing_support::World world{testing_support::World::HeadlessOptions(0.05)};
  engine::TweenPosition* slide = nullptr;

  void SetUp() override {
    world.Load([&] {
      Node& n = Node::Create("RightPlaylist");
      n.localPosition = {0, 0};
      slide = &n.AddComponent<engine::TweenPosition>();
      slide->from = {0, 0};
      slide->to = {100, 0};
      slide->duration = 0.5f;
    });
  }
  float X() const { return slide->node().localPosition.x; }
};

// The node is placed away from both ends of the tween, so any write by the idle tween would show
// up in x.
TEST_F(TweenTest, AnUnplayedTweenLeavesItsNodeAlone) {
  slide->node().localPosition = {700, 5};
  world.Step(5);
  EXPECT_FLOAT_EQ(X(), 700);
}

TEST_F(TweenTest, RunsForItsDurationThenStopsAndRaisesFinishedOnce) {
  int finished = 0;
  slide->onFinished.SubscribeForever([&] { ++finished; });
  slide->PlayForward();
  world.Step(5);  // 0.25 s
  EXPECT_NEAR(X(), 50, 0.01);
  EXPECT_EQ(finished, 0);
  world.Step(5);
  EXPECT_NEAR(X(), 100, 0.01);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(slide->isPlaying());
  world.Step(5);
  EXPECT_EQ(finished, 1);
}

TEST_F(TweenTest, ReverseFromMidwayReturnsInTheTimeAlreadyTravelled) {
  int finished = 0;
  slide->onFinished.SubscribeForever([&] { ++finished; });
  slide->PlayForward();
  world.Step(4);  // 0.2 s: 40 %
  slide->PlayReverse();
  world.Step(2);
  EXPECT_NEAR(X(), 20, 0.01);
  world.Step(2);
  EXPECT_NEAR(X(), 0, 0.01);
  EXPECT_EQ(finished, 1);
  // Reversing a tween already at its start finishes at once, so close handlers still run.
  slide->PlayReverse();
  world.Step();
  EXPECT_EQ(finished, 2);
}

TEST_F(TweenTest, ScaledTimeStopsAtTimeScaleZeroAndUnscaledDoesNot) {
  // The time scale is static and outlives this test, which is why it is set back to 1 at the end.
  engine::Time::timeScale = 0;
  slide->PlayForward();
  world.Step(5);
  // Movement at scale zero shows that a tween ignores the time scale unless told otherwise.
  EXPECT_NEAR(X(), 50, 0.01);
  slide->ignoreTimeScale = false;
  world.Step(5);
  // Still 50: once the tween follows scaled time, five more frames add nothing.
  EXPECT_NEAR(X(), 50, 0.01);
  engine::Time::timeScale = 1;
}

// Uses a suite name of its own because GoogleTest does not allow TEST and TEST_F to share one.
TEST(Tween, EaseInOutIsSlowAtBothEndsAndAlphaTweensDriveAPanel) {
  EXPECT_FLOAT_EQ(engine::Tweener::Ease(engine::Tweener::Method::EaseInOut, 0.5f), 0.5f);
  EXPECT_LT(engine::Tweener::Ease(engine::Tweener::Method::EaseInOut, 0.1f), 0.1f);
  EXPECT_GT(engine::Tweener::Ease(engine::Tweener::Method::EaseInOut, 0.9f), 0.9f);

  testing_support::World world;
  engine::TweenAlpha* fade = nullptr;
  engine::TweenScale* grow = nullptr;
  world.Load([&] {
    Node& n = Node::Create("Column");
    n.AddComponent<engine::Panel>().alpha = 0;
    fade = &n.AddComponent<engine::TweenAlpha>();
    fade->from = 0;
    fade->to = 1;
    fade->duration = 0.3f;
    grow = &n.AddComponent<engine::TweenScale>();
    grow->from = {0, 0};
    grow->to = {1, 1};
    grow->duration = 0.3f;
    grow->method = engine::Tweener::Method::EaseInOut;
  });
  fade->PlayForward();
  grow->PlayForward();
  // Exactly the duration of both tweens, so each must land on its end value, whichever easing it
  // uses.
  world.StepSeconds(0.3);
  EXPECT_FLOAT_EQ(fade->node().GetComponent<engine::Panel>()->alpha, 1);
  EXPECT_FLOAT_EQ(grow->node().localScale.x, 1);
}

}  // namespace
