/*
 * Builds the list of interstitial scenes from the project configuration, or refreshes the skip
 * flags of a given one. An existing list is changed in place and its pointer returned, so other
 * holders see the new flags.
 */
#include "framework/auto_interstitial_scene.h"

#include <algorithm>

#include "framework/velto_parse_json_config.h"

namespace framework {

AutoInterstitialSceneList AutoInterstitialScene::UpdateList(AutoInterstitialSceneList source, bool fromInspector) {
  const auto& configured = VeltoParseJsonConfig::VeltoProjectInfoInside.autoInterstitialScenes;
  if (!fromInspector) {
    if (source) return source;
    auto list = std::make_shared<std::vector<AutoInterstitialScene>>();
    if (configured)
      for (const std::string& name : *configured) list->push_back({name, false});
    return list;
  }
  if (!source) source = std::make_shared<std::vector<AutoInterstitialScene>>();
  // Without a configured list the flags stay as they are.
  if (configured)
    for (AutoInterstitialScene& scene : *source)
      scene.skip = std::find(configured->begin(), configured->end(), scene.name) == configured->end();
  return source;
}

}  // namespace framework
