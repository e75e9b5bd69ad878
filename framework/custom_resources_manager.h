#pragma once
// The plugin host, the one component of the bootstrap scene "SceneCustomCode". It becomes the
// single instance that survives scene changes, creates the configuration reader, waits for both
// configuration files, applies them to its settings (HostSettings), creates the plugins that the
// build contains and that are switched on (markers in the resource folder "CustomCode", factories
// in the PluginRegistry, the log console last), logs "Starts with plugins:" and opens the scene at
// position 1. Every frame it pushes its settings into the plugins; while `debugMenu` is on it
// draws the framework's debug menu, from which the plugins' own menus open. Main thread.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/rect.h"
#include "framework/host_settings.h"
#include "framework/menu_layout.h"
#include "framework/plugin_registry.h"
#include "framework/velto_logger.h"

namespace framework {

class CustomResourcesManager : public engine::Component, public HostSettings {
 public:
  enum class DebugMenuState { Main = 1, VeltoEvents = 2, Omnistat = 3 };

  static CustomResourcesManager* Instance;
  static bool isInit;  // start-up finished

  // Runs `callback` at once after start-up, else when it finishes; dropped when `owner` is
  // destroyed first. A callback added while the start-up callbacks run still runs.
  static void isInitPlugin(std::function<void()> callback, const engine::Component* owner = nullptr);
  // Forgets the instance and the waiting callbacks (tests).
  static void ResetState();

  // The start-up report, and the plugin names found in "CustomCode".
  std::string pluginsNames;
  std::vector<std::string> classes;
  DebugMenuState debugMenuState = DebugMenuState::Main;
  int gridX = MenuLayout::gridX;
  int gridY = MenuLayout::gridY;
  int dx = 0;
  int dy = 0;
  engine::Rect MenuRect;

  void Awake() override;
  void Update() override;
  void OnGUI() override;
  void OnDestroy() override;

  // Runs once both configuration files are parsed.
  void LoadPlugin();
  void StartApp();
  // A native message to the host's node: forwarded to the events plugin.
  void OnApplicationInactive();
  // Writes every plugin's host-managed copies from the settings.
  void PushSettings() const;
  // The host's logger ("CustomResourceManager: "), through which plugins such as the downloader log.
  const VeltoLogger& logger() const { return logger_; }

 private:
  void ApplyConfiguration();
  void MakeItems();
  bool CreatePlugin(std::string_view marker, const PluginHooks& hooks, engine::Node& node);
  engine::Routine StartAfter(double unscaledSeconds);
  void DrawMainMenu(const MenuLayout& layout);
  // The registered plugin whose menu the state shows, when it is allowed and has a menu.
  const PluginHooks* MenuPlugin(DebugMenuState state) const;

  VeltoLogger logger_{"CustomResourceManager: "};
  bool isLoading = false;
  bool isLoadScript = false;
};

}  // namespace framework
