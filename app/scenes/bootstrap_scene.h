#pragma once

namespace app {

// Position 0: the bootstrap scene. Until the plugin host runs here it only opens position 1.
void BuildBootstrapScene();
// Position 1: the console. For now an empty scene.
void BuildConsoleScene();

}  // namespace app
