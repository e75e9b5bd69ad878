#pragma once
// What the console benchmarks share: the settings in a fresh temporary folder, and the console
// scene as the app builds it, on a headless engine that steps 1/60 s a frame.
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/app_runner.h"
#include "app/scenes/scene_table.h"
#include "engine/core/engine.h"
#include "engine/core/paths.h"
#include "engine/core/scene.h"
#include "engine/store/settings_store.h"

namespace bench {

// Points the persistent data, the settings store with it, at a new temporary folder while it
// lives; then closes the store and removes the folder.
class TemporaryPersistentFolder {
 public:
  TemporaryPersistentFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "twindeck-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    path_ = pattern;
    engine::Paths::SetPersistentDataPath(path_);
    engine::SettingsStore::Open(engine::SettingsStore::DefaultPath());
  }
  ~TemporaryPersistentFolder() {
    if (path_.empty()) return;
    engine::SettingsStore::Close();
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryPersistentFolder(const TemporaryPersistentFolder&) = delete;
  TemporaryPersistentFolder& operator=(const TemporaryPersistentFolder&) = delete;

  // False when no folder could be made.
  bool made() const { return !path_.empty(); }

 private:
  std::string path_;
};

// drawFrames: every frame is drawn, as a window showing it would (headless runs draw none).
inline std::unique_ptr<engine::Engine> OpenConsole(bool drawFrames) {
  engine::EngineOptions options;
  options.headless = true;
  options.fixedFrameSeconds = 1.0 / 60.0;
  options.drawHeadlessFrames = drawFrames;
  auto engine = std::make_unique<engine::Engine>(options);
  app::InstallSystems(*engine);
  engine::SceneManager::SetBuildList(app::BuildSceneList());
  engine::SceneManager::LoadScene("Console");
  engine::SceneManager::ApplyPendingLoad();
  return engine;
}

}  // namespace bench
