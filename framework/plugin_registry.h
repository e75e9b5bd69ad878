#pragma once
// The plugins the build contains, by marker name. The plugin host (CustomResourcesManager) knows
// them only through this registry, which the app fills before the bootstrap scene loads, so the
// framework never includes a plugin's headers. Main thread.
//
// A plugin registers once, from one small file of the app (app/plugins/<plugin>_plugin.cpp):
//
//   framework::PluginHooks hooks;
//   hooks.create = [](engine::Node& node) { node.AddComponent<events::VeltoEvents>(); };
//   hooks.markHostManaged = [] { events::VeltoEvents::customCodeEnable = true; };
//   hooks.pushSettings = [](const framework::HostSettings& s) {
//     if (events::VeltoEvents::ccDebugMode != s.veltoEventsDebugMode)
//       events::VeltoEvents::ccDebugMode = s.veltoEventsDebugMode;
//     ...
//   };
//   hooks.onApplicationInactive = [] { if (auto* p = events::VeltoEvents::Instance) p->OnApplicationInactive(); };
//   hooks.debugMenuLabel = "VeltoEvents";
//   hooks.setDebugMenu = [](bool open) { events::VeltoEvents::ccDebugMenu = open; };
//   hooks.drawDebugMenu = [] { if (auto* p = events::VeltoEvents::Instance) p->DrawDebugMenu(); };
//   hooks.closeDebugMenu = [] { if (auto* p = events::VeltoEvents::Instance) p->CloseDebugMenu(); };
//   framework::PluginRegistry::Register(framework::PluginMarkers::kVeltoEvents, std::move(hooks));
//
// and adds its marker file to resources/CustomCode/ and its Register call to app/plugins/plugin_list.cpp.
// The host creates a plugin when its marker is listed in the resource folder "CustomCode" and the
// host's switch for it is on; a switch that is on for a marker nobody registered is skipped with
// one warning. The host's debug menu offers a button per registered plugin that has a
// `debugMenuLabel`; pressing it calls setDebugMenu(true), then the host calls drawDebugMenu in
// every GUI pass until its "Exit" button calls closeDebugMenu and setDebugMenu(false). The
// plugin draws its own tree with framework::Menu (menu.h).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/host_settings.h"

namespace engine {
class Node;
}

namespace framework {

// The marker names of the plugins the host knows, and the name under which the packaged-content
// downloader registers (it has no marker: `enableAssetBundles` adds it to the host's own node).
struct PluginMarkers {
  static constexpr std::string_view kVeltoEvents = "VeltoEvents";
  static constexpr std::string_view kCustomQualitySetup = "CustomQualitySetup";
  static constexpr std::string_view kOmnistat = "EventManager";
  static constexpr std::string_view kVeltoLoggerConsole = "VeltoLoggerConsole";
  static constexpr std::string_view kAssetBundles = "AssetBundles";
};

// Every hook may be left empty.
struct PluginHooks {
  // Adds the plugin's component(s) to `node`, which the host has created and named (for the
  // downloader: the host's own node). May throw: the host logs it and starts the other plugins.
  std::function<void(engine::Node& node)> create;
  // Called once when the host is created: the plugin's settings come from the host from now on
  // (its `customCodeEnable`).
  std::function<void()> markHostManaged;
  // Called when the host is created and every frame: write each `cc` copy that differs.
  std::function<void(const HostSettings& settings)> pushSettings;
  // Called once when the host has finished starting (the console's `customCodeIsInit`).
  std::function<void()> hostStarted;
  // The native side told the host's node that the application went inactive.
  std::function<void()> onApplicationInactive;

  // Debug menu: an empty label means the plugin has none.
  std::string debugMenuLabel;
  std::function<void(bool open)> setDebugMenu;  // the plugin's `ccDebugMenu`
  std::function<void()> drawDebugMenu;          // GUI pass, while the host shows this plugin's menu
  std::function<void()> closeDebugMenu;         // the host's "Exit" was pressed
};

class PluginRegistry {
 public:
  // A later registration under the same marker replaces the earlier one.
  static void Register(std::string_view marker, PluginHooks hooks);
  static void Unregister(std::string_view marker);
  static void Clear();
  // nullptr when nothing is registered under that marker; valid until the next (un)registration.
  static const PluginHooks* Find(std::string_view marker);
  // Registered markers in registration order.
  static std::vector<std::string> Markers();
};

}  // namespace framework
