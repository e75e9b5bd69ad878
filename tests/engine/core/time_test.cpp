/*
 * Checks how the clock drives fixed steps, delayed calls and the time counters. Each world has a
 * fixed frame length, so a number of frames stands for an exact span, which the time scale then
 * stretches or stops. Changes of the scale come after loading and act on the frames stepped from
 * there on.
 */
#include "engine/core/time.h"

#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "support/world.h"

using namespace engine;
using testing_support::World;

namespace {

class FixedCounter : public Component {
 public:
  int steps = 0;
  void FixedUpdate() override { ++steps; }
};

struct FixedCase {
  double frameSeconds;
  double timeScale;
  int frames;
  int expectedSteps;
};

class FixedStepTest : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FixedStepTest, RunsAsManyStepsAsScaledTimeAsks) {
  const auto c = GetParam();
  World world(World::HeadlessOptions(c.frameSeconds));
  FixedCounter* counter = nullptr;
  world.Load([&] { counter = &Node::Create("F").AddComponent<FixedCounter>(); });
  Time::timeScale = c.timeScale;
  world.Step(c.frames);
  EXPECT_EQ(counter->steps, c.expectedSteps);
}

// The steps are 0.02 s long and what is left over carries into the next frame: 4 frames of 0.05 s
// make 0.2 s, so 10 steps. The 5 s frame counts as 1/3 s, which holds 16 whole steps.
INSTANTIATE_TEST_SUITE_P(Cases, FixedStepTest,
                         ::testing::Values(FixedCase{0.02, 1, 10, 10},      // one step a frame
                                           FixedCase{1.0 / 60, 1, 60, 50},  // 50 steps a second at 60 fps
                                           FixedCase{0.05, 1, 4, 10},       // 2.5 steps a frame
                                           FixedCase{5.0, 1, 1, 16},        // a long frame is capped (1/3 s)
                                           FixedCase{0.02, 0, 20, 0},       // time scale 0: none
                                           FixedCase{0.02, 0.5, 20, 10}));

class Timers : public Component {
 public:
  std::vector<double> fired;
  int repeats = 0;
  void Start() override {
    Invoke([this] { fired.push_back(Time::time); }, 0.5);
    InvokeRepeating([this] { ++repeats; }, 0.1, 0.1);
  }
};

TEST(InvokeTest, DelayedAndRepeatingCallsFollowScaledTime) {
  World world(World::HeadlessOptions(0.05));
  Timers* t = nullptr;
  world.Load([&] { t = &Node::Create("T").AddComponent<Timers>(); });
  world.Step(1);  // Start at t = 0.05 (scheduled from 0.0 + frame)
  Time::timeScale = 0.5;
  // The clock goes from 0.05 to 0.30, so the repeating call falls due at 0.15 and 0.25, while the
  // delayed one waits for 0.55.
  world.Step(10);  // 0.25 s of scaled time
  EXPECT_TRUE(t->fired.empty());
  EXPECT_EQ(t->repeats, 2);
  Time::timeScale = 0;
  world.Step(40);
  EXPECT_TRUE(t->fired.empty()) << "time scale 0 stops delayed calls";
  Time::timeScale = 1;
  // Six frames at full scale bring the clock from 0.30 to 0.60, past the due time.
  world.Step(6);
  ASSERT_EQ(t->fired.size(), 1u);
  EXPECT_GE(t->fired[0], 0.5);
  const int before = t->repeats;
  t->CancelInvoke();
  EXPECT_FALSE(t->IsInvoking());
  // Half a second would hold about five more repeats if the cancel had missed them.
  world.Step(10);
  EXPECT_EQ(t->repeats, before);
}

TEST(InvokeTest, CancelInvokeFromInsideARepeatingCall) {
  struct SelfCancel : Component {
    int calls = 0;
    void Start() override {
      InvokeRepeating(
          [this] {
            // Cancels the call that is running at this moment; ten frames would leave time for
            // more than three.
            if (++calls == 3) CancelInvoke();
          },
          0, 0.02);
    }
  };
  World world(World::HeadlessOptions(0.02));
  SelfCancel* c = nullptr;
  world.Load([&] { c = &Node::Create("S").AddComponent<SelfCancel>(); });
  world.Step(10);
  EXPECT_EQ(c->calls, 3);
}

TEST(TimeTest, SceneTimeAndUnscaledClock) {
  World world(World::HeadlessOptions(0.1));
  world.Load([] {});
  Time::timeScale = 0.5;
  // Ten frames of 0.1 s are 1 s on the unscaled clock and half of that on the scaled ones; the
  // frame count ignores the scale.
  world.Step(10);
  EXPECT_NEAR(Time::unscaledTime, 1.0, 1e-9);
  EXPECT_NEAR(Time::time, 0.5, 1e-9);
  EXPECT_NEAR(Time::timeSinceLevelLoad, 0.5, 1e-9);
  EXPECT_EQ(Time::frameCount, 10);
}

}  // namespace
