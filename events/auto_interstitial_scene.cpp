/*
 * Builds the scene list from the configured names, or refreshes it; the list comes in by value, so
 * the caller must store the result.
 */
#include "events/auto_interstitial_scene.h"

#include <algorithm>

#include "events/plugin_configuration.h"

namespace events {

AutoInterstitialSceneList AutoInterstitialScene::UpdateList(AutoInterstitialSceneList source, bool fromInspector) {
  const auto configured = PluginConfiguration::AutoInterstitialSceneNames();
  if (!fromInspector) {
    if (source) return source;
    std::vector<AutoInterstitialScene> list;
    if (configured)
      for (const std::string& name : *configured) list.push_back({name, false});
    return list;
  }
  if (!source) source.emplace();
  if (configured) {
    // Also clears skip for configured names; those missing from the list are not added.
    for (AutoInterstitialScene& scene : *source)
      scene.skip = std::find(configured->begin(), configured->end(), scene.name) == configured->end();
  }
  return source;
}

}  // namespace events
