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
};

using AutoInterstitialSceneList = std::shared_ptr<std::vector<AutoInterstitialScene>>;

}  // namespace framework
