// The frame loop on a fake clock with a screen that changes every frame: drawn frames follow the
// display's refresh rate, while input is read and audio renders as often as before.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/engine.h"
#include "engine/core/frame_pacer.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_system.h"
#include "support/audio_signal.h"
#include "support/world.h"

namespace {

using engine::FrameOutcome;
using engine::FramePacer;

class FakeClock : public engine::FrameClock {
 public:
  double Now() override { return now; }
  void Sleep(double seconds) override { now += seconds; }
  double now = 1000;
};

// Stands for the frame's own work and counts the frames that read input.
class FrameWork : public engine::EngineSystem {
 public:
  explicit FrameWork(FakeClock& clock) : clock_(clock) {}
  void BeginFrame() override {
    ++inputFrames;
    clock_.now += 0.0015;
  }
  long inputFrames = 0;

 private:
  FakeClock& clock_;
};

struct Counter : engine::Component {
  engine::Label* label = nullptr;
  long updates = 0;
  void Update() override { label->text = std::to_string(++updates % 1000); }
};

struct PacedRun {
  long drawn = 0, inputFrames = 0;
  double audioSeconds = 0;
};

PacedRun RunOneSecond(double refreshRate) {
  engine::Log::SetEchoToStderr(false);
  engine::EngineOptions options;
  options.headless = true;
  options.drawHeadlessFrames = true;
  options.maxSeconds = 1.0;
  FakeClock clock;
  auto engine = std::make_unique<engine::Engine>(options);
  engine->UseClock(&clock);
  auto& work = engine->AddSystem(std::make_unique<FrameWork>(clock));
  auto& ui = engine->AddSystem(std::make_unique<engine::UiSystem>());
  engine->AddSystem(std::make_unique<engine::AudioSystem>());
  if (!ui.hasScreen()) return {};
  engine->SetDisplayRefreshRate(refreshRate);
  engine::AudioVoice* voice = nullptr;
  engine::SceneManager::SetBuildList({{"Pacing", [&] {
                                         engine::Node& root = engine::Node::Create("UI Root");
                                         root.AddComponent<engine::UiRoot>();
                                         engine::Node& text = engine::Node::Create("Text", &root);
                                         auto& counter = text.AddComponent<Counter>();
                                         counter.label = &text.AddComponent<engine::Label>();
                                         voice = &engine::Node::Create("Voice").AddComponent<engine::AudioVoice>();
                                         voice->SetClip(testing_support::SineClip(440, 5));
                                         voice->Play();
                                       }}});
  engine::SceneManager::LoadScene(0);
  engine->Run();
  PacedRun run{ui.drawnFrames(), work.inputFrames, voice ? voice->time() : 0};
  engine.reset();
  return run;
}

TEST(FramePacingTest, DrawnFramesFollowTheRefreshRateAndInputKeepsTheCap) {
  struct Case {
    double refreshRate;
    long drawn;  // in the second
  };
  // High quality's cap is 120 frames a second: the loop never runs faster, so neither does drawing.
  const Case cases[] = {{60, 60}, {0, 60}, {75, 75}, {50, 50}, {144, 120}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refreshRate);
    const PacedRun run = RunOneSecond(c.refreshRate);
    if (run.inputFrames == 0) GTEST_SKIP() << "no offscreen video driver";
    EXPECT_NEAR(run.drawn, c.drawn, 2);
    EXPECT_GE(run.inputFrames, 118) << "input is read at the loop's cap, not at the refresh rate";
    EXPECT_NEAR(run.audioSeconds, 1.0, 0.02) << "audio keeps real time";
  }
}

TEST(FramePacingTest, PacerSlotsKeepTheirSpacingAndAnIdleScreenIsLookedAtSixtyTimesASecond) {
  FramePacer pacer;
  pacer.SetRefreshRate(60);
  const double period = 1.0 / 60;
  EXPECT_TRUE(pacer.DrawDue(0));
  pacer.NoteDrawn(0);
  EXPECT_FALSE(pacer.DrawDue(period / 2));
  EXPECT_TRUE(pacer.DrawDue(period - 0.0005)) << "a sleep's early end still draws";
  // A frame drawn a little late keeps the grid; one drawn very late starts it again.
  pacer.NoteDrawn(period + 0.003);
  EXPECT_FALSE(pacer.DrawDue(2 * period - 0.002));
  EXPECT_TRUE(pacer.DrawDue(2 * period));
  pacer.NoteDrawn(5 * period);
  EXPECT_FALSE(pacer.DrawDue(5.9 * period));
  EXPECT_TRUE(pacer.DrawDue(6 * period));

  // After a deferred frame the loop wakes at the next slot or its own tick, whichever is first.
  pacer.NoteDrawn(6 * period);
  EXPECT_NEAR(pacer.WaitSeconds(6 * period + 0.001, 6 * period + 0.002, FrameOutcome::Deferred, 30), period - 0.002,
              1e-9);
  EXPECT_NEAR(pacer.WaitSeconds(10, 10.002, FrameOutcome::Drawn, 120), 1.0 / 120 - 0.002, 1e-9);
  EXPECT_NEAR(pacer.WaitSeconds(10, 10.002, FrameOutcome::Unchanged, 120), 1.0 / 60 - 0.002, 1e-9);
  EXPECT_EQ(pacer.WaitSeconds(10, 10.5, FrameOutcome::Drawn, 120), 0);
}

}  // namespace
