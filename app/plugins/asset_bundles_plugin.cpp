/*
 * Registers the asset-bundles component with two hooks: one adds it to a node, the other copies
 * the next scene's name from the host settings into its static field.
 */
#include "app/plugins/plugin_list.h"
#include "engine/core/node.h"
#include "framework/custom_resources_manager_asset_bundles.h"
#include "framework/plugin_registry.h"

namespace app {

void RegisterAssetBundlesPlugin() {
  using framework::CustomResourcesManagerAssetBundles;
  framework::PluginHooks hooks;
  hooks.create = [](engine::Node& node) { node.AddComponent<CustomResourcesManagerAssetBundles>(); };
  hooks.pushSettings = [](const framework::HostSettings& s) {
    // Pushing the same name again writes nothing.
    if (CustomResourcesManagerAssetBundles::nextSceneName != s.assetBundlesNextSceneName)
      CustomResourcesManagerAssetBundles::nextSceneName = s.assetBundlesNextSceneName;
  };
  framework::PluginRegistry::Register(framework::PluginMarkers::kAssetBundles, std::move(hooks));
}

}  // namespace app
