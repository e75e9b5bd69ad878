#pragma once
// A scene in which a scene change may raise VeltoEvents::NewSceneEvent. Main thread only.
#include <optional>
#include <string>
#include <vector>

namespace events {

struct AutoInterstitialScene;
// No list at all (std::nullopt) lets every scene qualify; an empty list lets none.
using AutoInterstitialSceneList = std::optional<std::vector<AutoInterstitialScene>>;

struct AutoInterstitialScene {
  std::string name;
  bool skip = false;
  bool operator==(const AutoInterstitialScene&) const = default;

  // fromInspector false: an existing list unchanged, else one entry per name of the project
  // configuration's "auto_interstitial_scenes" (empty without it). fromInspector true: the list
  // (created when missing) with `skip` set on every entry the configuration does not name.
  static AutoInterstitialSceneList UpdateList(AutoInterstitialSceneList source, bool fromInspector);
};

}  // namespace events
