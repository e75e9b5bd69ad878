#pragma once

namespace app {

// Position 0, "SceneCustomCode": the plugin host, which reads the configuration, starts the
// plugins registered in app/plugins/ and opens position 1.
void BuildBootstrapScene();

}  // namespace app
