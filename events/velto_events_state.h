#pragma once
// Everything the events plugin keeps beyond one component: the host's overrides, the live
// instance and the start-up status sequence. VeltoEvents reaches each field under its public name;
// ResetStatics puts the whole struct back to these start values. Main thread only.
#include <string>
#include <vector>

#include "framework/auto_interstitial_scene.h"

namespace events {

class VeltoEvents;

struct VeltoEventsState {
  // Written by the plugin host; while customCodeEnable is set they override the settings.
  bool customCodeEnable = false;
  bool ccDebugMode = false;
  bool ccDebugMenu = false;
  bool ccHandleController = false;
  bool ccAutoInterstitial = true;
  bool ccCrossAd = false;
  bool ccAdAtStart = true;
  float ccStartScreenOpacity = 0.95f;
  bool ccAutoPause = false;
  int ccInterstitialDelay = 60;
  framework::AutoInterstitialSceneList ccAutoInterstitialScenes;

  VeltoEvents* Instance = nullptr;
  bool isInit = false;
  std::string currentObjectName;

  // The start-up status sequence.
  std::vector<std::string> statuses;
  int indexStatus = 0;
  bool isProcessStatus = false;
  bool fastChange = false;
  int ALL_TIME = 30;  // seconds the whole sequence is spread over
  bool adsLoaded = false;
  bool shown = false;
  bool firstShow = false;
  bool ListenerReady = false;
  float acum = 0;
  float deltaInterval = 0.5f;
  bool TokenCancel = false;
};

}  // namespace events
