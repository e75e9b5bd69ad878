#pragma once
// The plugin host's public settings. The host applies the project configuration to them and
// pushes them into the plugins' host-managed copies (their `cc` statics) every frame, through the
// settings push each plugin registers (plugin_registry.h). Main thread.
#include <string>

#include "engine/input/key.h"
#include "framework/auto_interstitial_scene.h"

namespace framework {

struct HostSettings {
  std::string customCodeSceneName = "SceneCustomCode";
  bool shouldLoadNextScene = true;
  bool debugMenu = false;
  std::string assetBundlesNextSceneName;
  bool omnistatDebugMode = false;
  bool veltoEventsAutoInterstitial = true;
  AutoInterstitialSceneList veltoEventsAutoInterstitialScenes;
  bool veltoEventsCrossAd = false;
  bool veltoEventsAdAtStart = true;
  float veltoEventsStartScreenOpacity = 0.95f;
  bool veltoEventsDebugMode = false;
  bool veltoEventsAutoPause = false;
  bool enableLogConsole = false;
  int consoleFontSize = 25;
  engine::Key consoleToggleKey = engine::Key::BackQuote;
  float consoleShakeAcceleration = 5.0f;
  bool cqsCustomMode = false;
  bool enableAssetBundles = false;
  bool enableOmnistat = true;
  bool enableVeltoEvents = true;
  bool enableVeltoLogger = true;
  bool enableCustomQualitySetup = true;
};

}  // namespace framework
