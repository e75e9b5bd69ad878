/*
 * Owns a headless engine and drives it frame by frame from the test's thread. Scenes go through
 * the static SceneManager, so loading needs a live engine but no handle to it. Timed steps convert
 * to a frame count, while open-ended waits are limited by wall time.
 */
#include "support/world.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/core/log.h"

namespace testing_support {

engine::EngineOptions World::HeadlessOptions(double frameSeconds) {
  engine::EngineOptions o;
  o.headless = true;
  o.fixedFrameSeconds = frameSeconds;
  // Tests stand for a window: every frame is drawn, as one would be.
  o.drawHeadlessFrames = true;
  return o;
}

World::World(engine::EngineOptions options) {
  engine::Log::SetEchoToStderr(false);
  engine_ = std::make_unique<engine::Engine>(std::move(options));
}

World::~World() { engine_.reset(); }

void World::Load(std::function<void()> builder, const std::string& name) { LoadList({{name, std::move(builder)}}); }

void World::LoadList(std::vector<engine::SceneManager::Entry> scenes, int first) {
  engine::SceneManager::SetBuildList(std::move(scenes));
  engine::SceneManager::LoadScene(first);
  // Applies the load now, so the scene is there before the first step.
  engine::SceneManager::ApplyPendingLoad();
}

void World::Step(int frames) {
  for (int i = 0; i < frames; ++i) engine_->Frame();
}

double World::FrameSeconds() const { return engine_->Options().fixedFrameSeconds.value_or(1.0 / 60.0); }

// The small subtraction absorbs rounding: a quotient of 30.0000000001 gives 30 frames, not 31.
void World::StepSeconds(double seconds) { Step(static_cast<int>(std::ceil(seconds / FrameSeconds() - 1e-9))); }

bool World::StepUntil(const std::function<bool()>& done, double wallSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
  while (!done()) {
    // One last check after the deadline, since the condition may have come true since the previous
    // one.
    if (std::chrono::steady_clock::now() > deadline) return done();
    Step(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace testing_support
