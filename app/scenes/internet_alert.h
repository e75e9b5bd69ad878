#pragma once
// The no-connection alert and the CheckInternetManager that shows it, in the console scene.
#include "engine/core/node.h"

namespace app {

// "InternetAlert" (hidden) whose first child holds its OK button, above everything else. When the
// settings store names a check page, the console checks the connection once as it starts.
void BuildInternetAlert(engine::Node& root);

}  // namespace app
