/*
 * Pairs each scene name with the function that builds it. Order matters: an entry's place, counted
 * from 0, is its scene position, so Console is 2.
 */
#include "app/scenes/scene_table.h"

#include "app/scenes/audio_demo_scene.h"
#include "app/scenes/bootstrap_scene.h"
#include "app/scenes/console_scene.h"
#include "app/scenes/launch_scene.h"
#include "app/scenes/widget_demo_scene.h"

namespace app {

std::vector<engine::SceneManager::Entry> BuildSceneList() {
  return {
      {"SceneCustomCode", BuildBootstrapScene}, {"Launch", BuildLaunchScene},        {"Console", BuildConsoleScene},
      {"widget-demo", BuildWidgetDemoScene},    {"audio-demo", BuildAudioDemoScene},
  };
}

}  // namespace app
