#pragma once
// The build's scene list: position 0 is the bootstrap scene, the app's scenes follow.
#include <vector>

#include "engine/core/scene.h"

namespace app {

std::vector<engine::SceneManager::Entry> BuildSceneList();

}  // namespace app
