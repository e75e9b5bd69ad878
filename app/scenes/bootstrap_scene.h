#pragma once

namespace app {

// Position 0: the bootstrap scene. Until the plugin host runs here it only opens position 1.
void BuildBootstrapScene();

}  // namespace app
