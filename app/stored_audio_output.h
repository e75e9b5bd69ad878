#pragma once
// The output mode and devices chosen in the settings panel take effect at the next start: where
// the command line names no backend (--audio wins) and a window is shown, the stored mode picks
// it. The settings store must be open. Main thread, before the engine starts.
#include "engine/core/engine.h"

namespace app {

void ApplyStoredAudioOutput(engine::EngineOptions& options);

}  // namespace app
