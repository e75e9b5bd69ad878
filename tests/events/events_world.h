#pragma once
// A world on a clock of 1/64 s frames (half-second steps are whole frames) whose bootstrap scene "SceneCustomCode"
// holds the events plugin, with the scenes "A", "B" and "Marked" (whose root holds "NoNewSceneInterstitial") to move
// between.
#include <functional>

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "events_test_support.h"

namespace events_tests {

class EventsWorld {
 public:
  // `configure` sets the component's fields before it wakes.
  explicit EventsWorld(const std::function<void(events::VeltoEvents&)>& configure = {},
                       const ConfigFolder::Edit& editProject = ConfigFolder::WithoutSceneList)
      : statics(editProject), world(testing_support::World::HeadlessOptions(1.0 / 64)) {
    world.LoadList({{"SceneCustomCode",
                     [this, configure] {
                       plugin = &engine::Node::Create("Events").AddComponent<events::VeltoEvents>();
                       if (configure) configure(*plugin);
                     }},
                    {"A", [] { engine::Node::Create("Content"); }},
                    {"B", [] { engine::Node::Create("Content"); }},
                    {"Marked", [] { engine::Node::Create(events::VeltoEvents::kNoInterstitialMarker); }}});
    world.Step(3);  // the configuration is read, the plugin starts
  }

  void Go(const char* scene) {
    engine::SceneManager::LoadScene(scene);
    world.Step(2);
  }
  // Posts a native message to the plugin and delivers it with the next frame.
  void Send(const std::string& method, const std::string& text = {}) {
    engine::NativeMessages::Post("VeltoEvents", method, text);
    world.Step();
  }
  int NativeCalls(const std::string& method) const {
    int n = 0;
    for (const auto& c : statics.native->Calls()) n += c.method == method;
    return n;
  }

  EventsStatics statics;
  LogCapture log;
  testing_support::World world;
  events::VeltoEvents* plugin = nullptr;
};

}  // namespace events_tests
