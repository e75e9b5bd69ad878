#pragma once
// The events plugin's main component, on the scene object "VeltoEvents" that survives scene loads
// (the native side addresses its messages to that name). Once the configuration is read it
// registers the plugin's listeners with the native side, then every frame reports scene changes,
// time-scale pauses and resumes and orientation changes as events (forwarded to the native side
// with AutoInterstitial), pauses the app while an interstitial shows (AutoPause), and turns the
// native messages into the events of Ad, Policy, Sharing and Internet (decoded by
// native_message_decoder). It also hosts the start-up status sequence and the start-popup rule
// (StatusSequence). One live instance; a second destroys its node.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/device.h"
#include "engine/core/event.h"
#include "events/status_sequence.h"
#include "events/velto_events_state.h"
#include "framework/auto_interstitial_scene.h"
#include "framework/menu.h"

namespace events {

using framework::AutoInterstitialScene;
using framework::AutoInterstitialSceneList;

class VeltoEvents : public engine::Component {
 public:
  // Settings, set with the scene. HandleController, CrossAd, AdAtStart, StartScreenOpacity,
  // InterstitialDelay and btnIdxOut are carried for the host only.
  AutoInterstitialSceneList autoInterstitialScenes;
  bool DebugMode = false;
  bool DebugMenu = false;
  bool HandleController = false;
  bool AutoInterstitial = true;
  bool CrossAd = false;
  bool AdAtStart = true;
  float StartScreenOpacity = 0.95f;
  int InterstitialDelay = 60;  // seconds
  bool AutoPause = false;
  std::string btnIdxOut;

  // The plugin's shared state; the names below refer into it (ResetStatics starts it anew).
  inline static VeltoEventsState state;

  // Written by the plugin host; while customCodeEnable is set they override the settings above.
  inline static bool& customCodeEnable = state.customCodeEnable;
  inline static bool& ccDebugMode = state.ccDebugMode;
  inline static bool& ccDebugMenu = state.ccDebugMenu;
  inline static bool& ccHandleController = state.ccHandleController;
  inline static bool& ccAutoInterstitial = state.ccAutoInterstitial;
  inline static bool& ccCrossAd = state.ccCrossAd;
  inline static bool& ccAdAtStart = state.ccAdAtStart;
  inline static float& ccStartScreenOpacity = state.ccStartScreenOpacity;
  inline static bool& ccAutoPause = state.ccAutoPause;
  inline static int& ccInterstitialDelay = state.ccInterstitialDelay;
  inline static AutoInterstitialSceneList& ccAutoInterstitialScenes = state.ccAutoInterstitialScenes;

  inline static VeltoEvents*& Instance = state.Instance;
  inline static bool& isInit = state.isInit;
  inline static std::string& currentObjectName = state.currentObjectName;

  static constexpr const char* kObjectName = "VeltoEvents";
  static constexpr const char* kBootstrapScene = "SceneCustomCode";
  static constexpr const char* kNoInterstitialMarker = "NoNewSceneInterstitial";
  static constexpr const char* kLastStartupDayKey = "LastStartupDay";

  static engine::Event<> NewSceneEvent;
  static engine::Event<> PauseEvent;
  static engine::Event<> ResumeEvent;
  static engine::Event<> ApplicationInactiveEvent;
  static engine::Event<> OrientationChangeEvent;
  static engine::Event<> InterstitialLoadedEvent;
  static engine::Event<> InterstitialFailedEvent;
  static engine::Event<> EndInit;
  // Start-up status sequence: (status text, speed) and its end.
  static engine::Event<const std::string&, float> ChangeStatus;
  static engine::Event<> EndShowStatus;

  // Start-up status sequence state.
  inline static std::vector<std::string>& statuses = state.statuses;
  inline static int& indexStatus = state.indexStatus;
  inline static bool& isProcessStatus = state.isProcessStatus;
  inline static bool& fastChange = state.fastChange;
  inline static int& ALL_TIME = state.ALL_TIME;
  inline static bool& adsLoaded = state.adsLoaded;
  inline static bool& shown = state.shown;
  inline static bool& firstShow = state.firstShow;
  inline static bool& ListenerReady = state.ListenerReady;
  inline static float& acum = state.acum;
  inline static float& deltaInterval = state.deltaInterval;
  inline static bool& TokenCancel = state.TokenCancel;

  // Per-component state.
  std::string currentLevel;
  float time = 0;
  float currentTimescale = 1;
  std::optional<engine::ScreenOrientation> CurrentOrientation;

  // Runs `callback` now when start-up has finished, else when it does.
  static void isInitPlugin(std::function<void()> callback);
  // The host calls it when the application goes inactive.
  void OnApplicationInactive();
  // The plugin's debug menu, built on first use; closing clears DebugMenu and reopens at "Main".
  void DrawDebugMenu();
  void CloseDebugMenu();
  framework::Menu* debugMenu() const { return menu_.get(); }

  static void OnNewScene() { NewSceneEvent.Raise(); }
  static void OnPauseEvent() { PauseEvent.Raise(); }
  static void OnResumeEvent() { ResumeEvent.Raise(); }
  static void onInterstitialFailedStatic();

  // Native messages (also registered by name on this node).
  void onAdEvent(const std::string& json);
  void onPolicyHandler(const std::string& json);
  void onShareHandler(const std::string& json);
  void onInternetConnection(const std::string& text);
  void onCrossClicked();
  void AdDisabledMessageHandler(const std::string& result);
  void AdEnabledMessageHandler(const std::string& result);
  void onInterstitialLoaded();
  void onInterstitialFailed();
  void CheckStatusPolicy(const std::string& json);

  // Start-up status sequence over `list` (an empty list ends at once); a running one stops first.
  void SetStatusInside(std::vector<std::string> list, bool isProcess);
  static bool isShowStartPopup() { return StatusSequence::IsShowStartPopup(); }
  static bool isShowExitPopup() { return ListenerReady; }

  void Awake() override;
  void Update() override;
  void OnGUI() override;
  void OnDestroy() override;

  // Every static back to its start value and every subscription dropped (tests).
  static void ResetStatics();

 private:
  void StartPlugin();
  void SyncFromHost(bool atStartup);
  void SubscribeForwarders();
  void UnsubscribeForwarders();
  void SceneChangeRule();
  void TimeScaleRule();
  void RegisterNativeMessages();
  engine::Routine RepauseRoutine();

  std::vector<engine::Subscription> forwarders_;
  std::vector<engine::Subscription> subscriptions_;
  engine::Subscription sceneLoadedHandle_;
  StatusSequence statusSequence_{*this};
  std::unique_ptr<framework::Menu> menu_;
};

}  // namespace events
