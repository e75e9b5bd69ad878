/*
 * Pins down in which frame a coroutine goes on after each kind of wait, and what ends it. The
 * components record their progress in strings, counters or flags, and the test steps the world a
 * fixed number of frames before it looks at them. Starting a routine runs it up to its first wait
 * at once, so the expected numbers include that part.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "support/world.h"

using namespace engine;
using testing_support::World;

namespace {

class Runner : public Component {
 public:
  std::vector<std::string> steps;
  bool flag = false;

  Routine Inner() {
    steps.push_back("inner@" + std::to_string(Time::frameCount));
    co_await NextFrame();
    steps.push_back("inner-done@" + std::to_string(Time::frameCount));
  }
  Routine Outer() {
    steps.push_back("start@" + std::to_string(Time::frameCount));
    co_await NextFrame();
    steps.push_back("next@" + std::to_string(Time::frameCount));
    co_await Seconds(0.1);
    steps.push_back("seconds@" + std::to_string(Time::frameCount));
    co_await Until([this] { return flag; });
    steps.push_back("until@" + std::to_string(Time::frameCount));
    // Inner runs up to its own wait in this same frame, and Outer goes on in the frame in which
    // Inner ends.
    co_await Inner();
    steps.push_back("after-inner@" + std::to_string(Time::frameCount));
    co_await EndOfFrame();
    steps.push_back("eof@" + std::to_string(Time::frameCount));
  }
};

TEST(RoutineTest, AwaitablesResumeOncePerFrameInOrder) {
  // With 0.05 s a frame, the wait of 0.1 s takes exactly two frames, which makes the frame numbers
  // below predictable.
  World world(World::HeadlessOptions(0.05));
  Runner* r = nullptr;
  world.Load([&] { r = &Node::Create("R").AddComponent<Runner>(); });
  world.Step(1);
  r->StartCoroutine(r->Outer());  // runs at once up to its first wait (frame 1)
  world.Step(1);                  // frame 2: next
  world.Step(2);                  // frames 3, 4: 0.1 s passed at frame 4
  // Frames 5 and 6 pass with the flag still false; a condition that let go too early would show as
  // "until@5" or "until@6".
  world.Step(2);
  r->flag = true;
  world.Step(1);  // frame 7: until, inner starts
  world.Step(1);  // frame 8: inner done, then after-inner, then eof in the same frame
  EXPECT_EQ(r->steps, (std::vector<std::string>{"start@1", "next@2", "seconds@4", "until@7", "inner@7", "inner-done@8",
                                                "after-inner@8", "eof@8"}));
}

TEST(RoutineTest, RoutinesEndWithTheirComponentAndWhenStopped) {
  struct Looper : Component {
    int ticks = 0;
    Routine Loop() {
      for (;;) {
        ++ticks;
        co_await NextFrame();
      }
    }
  };
  World world;
  Looper* a = nullptr;
  Looper* b = nullptr;
  world.Load([&] {
    a = &Node::Create("A").AddComponent<Looper>();
    b = &Node::Create("B").AddComponent<Looper>();
  });
  world.Step(1);
  a->StartCoroutine(a->Loop());
  b->StartCoroutine(b->Loop());
  world.Step(3);
  // One tick at the start and one in each of the three frames.
  EXPECT_EQ(a->ticks, 4);
  Node::Destroy(&a->node());
  b->StopAllCoroutines();
  world.Step(3);  // a is gone after the first of these frames; neither loop may run again
  // Only `b` is read here, since `a` points to a component that was destroyed with its node.
  EXPECT_EQ(b->ticks, 4);
}

TEST(RoutineTest, SecondsStandStillAtTimeScaleZeroButRealSecondsDoNot) {
  struct Waits : Component {
    bool scaled = false, real = false;
    Routine Scaled() {
      co_await Seconds(0.1);
      scaled = true;
    }
    Routine Real() {
      co_await RealSeconds(0.1);
      real = true;
    }
  };
  World world(World::HeadlessOptions(0.05));
  Waits* w = nullptr;
  world.Load([&] { w = &Node::Create("W").AddComponent<Waits>(); });
  world.Step(1);
  // Set before the routines start, so that no scaled time at all passes while they wait.
  Time::timeScale = 0;
  w->StartCoroutine(w->Scaled());
  w->StartCoroutine(w->Real());
  // Five frames make 0.25 s of real time, more than the 0.1 s that Real waits for.
  world.Step(5);
  EXPECT_FALSE(w->scaled);
  EXPECT_TRUE(w->real);
}

TEST(RoutineTest, AnExceptionEndsOnlyThatRoutine) {
  // Both routines sit on the same component. Throws fails in the first frame after the start,
  // while Fine needs a second one, so `other` can only be set after the exception.
  struct Faulty : Component {
    bool other = false;
    Routine Throws() {
      co_await NextFrame();
      throw std::runtime_error("bad");
    }
    Routine Fine() {
      co_await NextFrame();
      co_await NextFrame();
      other = true;
    }
  };
  World world;
  Faulty* f = nullptr;
  world.Load([&] { f = &Node::Create("F").AddComponent<Faulty>(); });
  world.Step(1);
  f->StartCoroutine(f->Throws());
  f->StartCoroutine(f->Fine());
  world.Step(3);
  EXPECT_TRUE(f->other);
}

}  // namespace
