/*
 * Registers the quality-setup component through hooks that add it to a node, set its host-managed
 * flag and pass on the custom mode.
 */
#include "app/plugins/plugin_list.h"
#include "engine/core/node.h"
#include "framework/custom_quality_setup.h"
#include "framework/plugin_registry.h"

namespace app {

void RegisterCustomQualitySetupPlugin() {
  using framework::CustomQualitySetup;
  framework::PluginHooks hooks;
  hooks.create = [](engine::Node& node) { node.AddComponent<CustomQualitySetup>(); };
  // Sets a static flag, so the hook needs no existing component.
  hooks.markHostManaged = [] { CustomQualitySetup::customCodeEnable = true; };
  hooks.pushSettings = [](const framework::HostSettings& s) {
    if (CustomQualitySetup::ccCustomMode != s.cqsCustomMode) CustomQualitySetup::ccCustomMode = s.cqsCustomMode;
  };
  framework::PluginRegistry::Register(framework::PluginMarkers::kCustomQualitySetup, std::move(hooks));
}

}  // namespace app
