// Waking the frame loop from another thread: the sleep ends at once, and a woken loop handles
// input without drawing more frames than the display's pace allows.
#include "engine/core/main_loop_wake.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/frame_clock.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_system.h"

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(MainLoopWakeTest, AWakeFromAnotherThreadEndsALongSleepAtOnce) {
  engine::SteadyFrameClock clock;  // sleeps on the loop's own wake, as the app's loop does
  engine::MainLoopWake& wake = engine::MainLoopWake::Instance();
  // The instance is shared by the whole process, so the count is compared with its value before
  // the sleep, not with zero.
  const uint64_t before = wake.wakesHandled();
  const auto start = std::chrono::steady_clock::now();
  // The wake may arrive before the sleep begins or during it; either way the sleep has to end
  // early.
  std::jthread controller([&wake] { wake.Wake(); });
  clock.Sleep(30);
  EXPECT_LT(SecondsSince(start), 10) << "the sleep ran its course";
  EXPECT_EQ(wake.wakesHandled(), before + 1);
}

TEST(MainLoopWakeTest, WakesBeforeASleepEndItOnceAndAreNotKeptForTheNext) {
  engine::MainLoopWake wake;
  // Three wakes merge into one: the first sleep returns true at once, the second runs out and
  // returns false, and the count is 1, not 3.
  for (int i = 0; i < 3; ++i) wake.Wake();
  EXPECT_TRUE(wake.Sleep(30));
  EXPECT_FALSE(wake.Sleep(0.005));
  EXPECT_EQ(wake.wakesHandled(), 1U);
}

// Shows a new text at each update, so that a low number of drawn frames comes from the pacing and
// not from an unchanged picture. `label` must be set before the first update.
struct ChangingText : engine::Component {
  engine::Label* label = nullptr;
  long updates = 0;
  void Update() override { label->text = std::to_string(++updates % 1000); }
};

TEST(MainLoopWakeTest, WakesRunFramesButDrawingKeepsTheDisplaysPace) {
  engine::Log::SetEchoToStderr(false);
  engine::EngineOptions options;
  options.headless = true;
  options.drawHeadlessFrames = true;
  constexpr double kSeconds = 0.3;
  // Makes Run return by itself; nothing else in the test ends it.
  options.maxSeconds = kSeconds;
  auto eng = std::make_unique<engine::Engine>(options);
  auto& ui = eng->AddSystem(std::make_unique<engine::UiSystem>());
  if (!ui.hasScreen()) GTEST_SKIP() << "no offscreen video driver";
  eng->SetDisplayRefreshRate(60);
  ChangingText* text = nullptr;
  engine::SceneManager::SetBuildList({{"Woken", [&] {
                                         engine::Node& root = engine::Node::Create("UI Root");
                                         root.AddComponent<engine::UiRoot>();
                                         engine::Node& node = engine::Node::Create("Text", &root);
                                         text = &node.AddComponent<ChangingText>();
                                         text->label = &node.AddComponent<engine::Label>();
                                       }}});
  engine::SceneManager::LoadScene(0);

  engine::MainLoopWake& wake = engine::MainLoopWake::Instance();
  const uint64_t before = wake.wakesHandled();
  std::atomic<bool> running{true};
  std::jthread controller([&] {
    while (running.load()) {
      // With pauses of at least 500 microseconds this asks for up to about 2000 wakes a second,
      // far above the 60 frames of the display.
      wake.Wake();
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  });
  const auto start = std::chrono::steady_clock::now();
  eng->Run();
  const double elapsed = SecondsSince(start);
  // Cleared before the join, which would otherwise wait forever. The join in turn comes before the
  // count is read, so that no further wake can change it.
  running = false;
  controller.join();

  const uint64_t woken = wake.wakesHandled() - before;
  EXPECT_GT(woken, 0U);
  EXPECT_GT(text->updates, ui.drawnFrames()) << "woken frames handle input without drawing";
  // Uses the measured time because a run may last a little longer than asked: 0.3 s gives 18
  // frames, and 2 more are allowed.
  EXPECT_LE(ui.drawnFrames(), static_cast<long>(elapsed * 60) + 2) << "a wake drew a frame early";
  // `ui` and `text` belong to the engine's world, so they are read before this.
  eng.reset();
}

}  // namespace
