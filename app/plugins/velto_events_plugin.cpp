/*
 * Registers the events component with the plugin registry. The hooks capture nothing: settings and
 * flags travel through the component's static fields, and calls that need a live component go
 * through its static instance pointer.
 */
#include "app/plugins/plugin_list.h"
#include "engine/core/node.h"
#include "events/velto_events.h"
#include "framework/plugin_registry.h"

namespace app {

void RegisterVeltoEventsPlugin() {
  using events::VeltoEvents;
  framework::PluginHooks hooks;
  hooks.create = [](engine::Node& node) { node.AddComponent<VeltoEvents>(); };
  hooks.markHostManaged = [] { VeltoEvents::customCodeEnable = true; };
  // Each of the seven settings is compared on its own, so a push that changes just the opacity
  // writes one static and leaves the other six untouched. A new setting needs its own compare and
  // copy here.
  hooks.pushSettings = [](const framework::HostSettings& s) {
    if (VeltoEvents::ccDebugMode != s.veltoEventsDebugMode) VeltoEvents::ccDebugMode = s.veltoEventsDebugMode;
    if (VeltoEvents::ccAutoInterstitial != s.veltoEventsAutoInterstitial)
      VeltoEvents::ccAutoInterstitial = s.veltoEventsAutoInterstitial;
    if (VeltoEvents::ccAutoInterstitialScenes != s.veltoEventsAutoInterstitialScenes)
      VeltoEvents::ccAutoInterstitialScenes = s.veltoEventsAutoInterstitialScenes;
    if (VeltoEvents::ccCrossAd != s.veltoEventsCrossAd) VeltoEvents::ccCrossAd = s.veltoEventsCrossAd;
    if (VeltoEvents::ccAdAtStart != s.veltoEventsAdAtStart) VeltoEvents::ccAdAtStart = s.veltoEventsAdAtStart;
    if (VeltoEvents::ccStartScreenOpacity != s.veltoEventsStartScreenOpacity)
      VeltoEvents::ccStartScreenOpacity = s.veltoEventsStartScreenOpacity;
    if (VeltoEvents::ccAutoPause != s.veltoEventsAutoPause) VeltoEvents::ccAutoPause = s.veltoEventsAutoPause;
  };
  hooks.onApplicationInactive = [] {
    // The instance is looked up at call time, not at registration, so a missing component makes
    // this a no-op.
    if (VeltoEvents* plugin = VeltoEvents::Instance) plugin->OnApplicationInactive();
  };
  hooks.debugMenuLabel = "VeltoEvents";
  hooks.setDebugMenu = [](bool open) { VeltoEvents::ccDebugMenu = open; };
  hooks.drawDebugMenu = [] {
    if (VeltoEvents* plugin = VeltoEvents::Instance) plugin->DrawDebugMenu();
  };
  hooks.closeDebugMenu = [] {
    if (VeltoEvents* plugin = VeltoEvents::Instance) plugin->CloseDebugMenu();
  };
  framework::PluginRegistry::Register(framework::PluginMarkers::kVeltoEvents, std::move(hooks));
}

}  // namespace app
