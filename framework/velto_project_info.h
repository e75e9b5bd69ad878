#pragma once
// The project's configuration ("velto_project.txt"), as handed out by VeltoParseJsonConfig: a copy
// owned by whoever asked for it, except `autoInterstitialScenes`, which is the store's own list
// (null when the file has none). The store (VeltoProjectInfoStore) also keeps three app ids that
// nothing acts on.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace framework {

struct CustomQualitySetting {
  std::int32_t ram = 0;  // megabytes
  std::int32_t qualityLevel = 0;
  std::int32_t masterTextureLimit = 0;

  bool operator==(const CustomQualitySetting&) const = default;
};

struct BanPos {
  std::string x;  // "left", "center", "right"
  std::string y;  // "top", "center", "bottom"
};

struct VeltoProjectInfo {
  std::vector<std::string> availableLanguages;
  std::vector<std::string> resolutions;
  std::string bannerMethod;
  BanPos bannerPosition;
  std::string orientation;
  std::vector<CustomQualitySetting> customQualitySettings;
  bool disableAutoInterstitial = false;
  bool crossAd = false;
  bool advertisingAtTheStart = true;
  float startScreenOpacity = 0.95f;
  // Any text, even "false", turns the in-app log console on; none leaves it as the scene set it.
  std::optional<std::string> enableVeltoLoggerConsole;
  std::string customCodeDebug;  // "True", "False" or empty (keep the scene's debug-menu switch)
  std::vector<std::string> debugModeForPlugins;
  std::int32_t interstitialDelay = 60;
  std::shared_ptr<std::vector<std::string>> autoInterstitialScenes;
  bool eventConsole = false;
  // The packaged-content downloader: on turns the host's `enableAssetBundles` on (never off); a
  // scene name replaces the host's `assetBundlesNextSceneName`.
  bool enableAssetBundles = false;
  std::string assetBundlesNextScene;
  bool _loaded = false;  // the file was parsed without error
};

struct VeltoProjectInfoStore : VeltoProjectInfo {
  std::int32_t app_id = 0;
  std::int32_t balancer_app_id = 0;
  std::int32_t offers_app_id = 0;
};

}  // namespace framework
