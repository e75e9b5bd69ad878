#pragma once
// Start-up of the app: command line, folders, log, settings store, platform systems, scenes.
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace app {

struct AppOptions {
  engine::EngineOptions engine;
  std::string dataPath;
  std::string persistentPath;
  std::string cachePath;   // --cache: the content cache folder
  long stallSeconds = 0;   // --stall-limit: seconds without progress that end a transfer (0: the default)
  std::string firstScene;  // --scene: start here instead of build position 0
};

// Parses the command line; returns an exit status to stop with (help, version, bad usage) or -1.
int ParseCommandLine(int argc, char** argv, AppOptions& options);
// Adds the platform systems to the engine, in frame-loop order.
void InstallSystems(engine::Engine& engine);
int RunApp(const AppOptions& options);

}  // namespace app
