#pragma once
// A small world for tests: an engine on a fixed clock (1/60 s per frame by default), no window,
// and a scene that the test builds. Later fixtures add systems (audio, widgets) to `engine()`.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene.h"

namespace testing_support {

class World {
 public:
  static engine::EngineOptions HeadlessOptions(double frameSeconds = 1.0 / 60.0);

  explicit World(engine::EngineOptions options = HeadlessOptions());
  ~World();

  engine::Engine& engine() { return *engine_; }

  // Makes `builder` the only scene of the build list and loads it at once.
  void Load(std::function<void()> builder, const std::string& name = "Test");
  // Replaces the build list and loads position `first` at once.
  void LoadList(std::vector<engine::SceneManager::Entry> scenes, int first = 0);

  void Step(int frames = 1);
  // Steps whole frames until at least `seconds` of frame time have passed.
  void StepSeconds(double seconds);
  // Steps frames, pausing a millisecond between them, until `done` holds or `wallSeconds` of wall
  // time have passed. For waits on a worker thread, a process or a server: they keep their own
  // pace, so a count of frames says nothing about whether they have finished.
  bool StepUntil(const std::function<bool()>& done, double wallSeconds = kWaitSeconds);
  static constexpr double kWaitSeconds = 20;
  double FrameSeconds() const;

 private:
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace testing_support
