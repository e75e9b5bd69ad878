#pragma once
// A scene in which a scene change may ask for an automatic interstitial, unless `skip` is set.
// The plugin host keeps a list of them and hands the same list to the events plugin. A null list
// means "no list at all" (then no scene is suppressed), which differs from an empty one.
// Main thread.
#include <memory>
#include <string>
#include <vector>

namespace framework {

struct AutoInterstitialScene {
  std::string name;
  bool skip = false;

  bool operator==(const AutoInterstitialScene&) const = default;

  // fromInspector false: a list that exists is returned unchanged; otherwise a new list with one
  // entry (skip false) per name of the project configuration's "auto_interstitial_scenes", empty
  // when it has none. fromInspector true: a missing list is created, and with a configured list
  // every entry is skipped exactly when its name is not in it. Read the configuration only after
  // VeltoParseJsonConfig::isParseEnd.
  static std::shared_ptr<std::vector<AutoInterstitialScene>> UpdateList(
      std::shared_ptr<std::vector<AutoInterstitialScene>> source, bool fromInspector);
};

using AutoInterstitialSceneList = std::shared_ptr<std::vector<AutoInterstitialScene>>;

}  // namespace framework
