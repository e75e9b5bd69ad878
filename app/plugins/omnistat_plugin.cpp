/*
 * Registers the analytics component through captureless hooks. Creation, the host-managed flag,
 * the debug mode and the menu's open state need no instance, while drawing and closing the menu go
 * through the component's current instance.
 */
#include "analytics/event_manager.h"
#include "app/plugins/plugin_list.h"
#include "engine/core/node.h"
#include "framework/plugin_registry.h"

namespace app {

void RegisterOmnistatPlugin() {
  using Omnistat::EventManager;
  framework::PluginHooks hooks;
  hooks.create = [](engine::Node& node) { node.AddComponent<EventManager>(); };
  hooks.markHostManaged = [] { EventManager::customCodeEnable = true; };
  hooks.pushSettings = [](const framework::HostSettings& settings) {
    if (EventManager::ccDebugMode != settings.omnistatDebugMode) EventManager::ccDebugMode = settings.omnistatDebugMode;
  };
  hooks.debugMenuLabel = "Omnistat";
  hooks.setDebugMenu = [](bool open) { EventManager::ccDebugMenu = open; };
  hooks.drawDebugMenu = [] {
    // With no instance the menu draws nothing; the open flag may still be set.
    if (auto* plugin = EventManager::Instance) plugin->DrawDebugMenu();
  };
  hooks.closeDebugMenu = [] {
    if (auto* plugin = EventManager::Instance) plugin->CloseDebugMenu();
  };
  framework::PluginRegistry::Register(framework::PluginMarkers::kOmnistat, std::move(hooks));
}

}  // namespace app
