#pragma once
// The build's scene list: position 0 is the bootstrap scene, 1 the launch countdown, 2 the console
// (the back-button stack's menu scene); the demo scenes follow.
#include <vector>

#include "engine/core/scene.h"

namespace app {

std::vector<engine::SceneManager::Entry> BuildSceneList();

}  // namespace app
