#include "app/scenes/scene_table.h"

#include "app/scenes/bootstrap_scene.h"

namespace app {

std::vector<engine::SceneManager::Entry> BuildSceneList() {
  return {
      {"SceneCustomCode", BuildBootstrapScene},
      {"Console", BuildConsoleScene},
  };
}

}  // namespace app
