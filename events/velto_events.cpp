#include "events/velto_events.h"

#include <algorithm>

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/native/native_messages.h"
#include "engine/store/settings_store.h"
#include "events/ad.h"
#include "events/internet.h"
#include "events/native_bridge.h"
#include "events/native_message_decoder.h"
#include "events/pause_controller.h"
#include "events/policy.h"
#include "events/sharing.h"
#include "events/velto_events_menu.h"
#include "framework/velto_network.h"
#include "framework/velto_parse_json_config.h"

namespace events {

engine::Event<> VeltoEvents::NewSceneEvent;
engine::Event<> VeltoEvents::PauseEvent;
engine::Event<> VeltoEvents::ResumeEvent;
engine::Event<> VeltoEvents::ApplicationInactiveEvent;
engine::Event<> VeltoEvents::OrientationChangeEvent;
engine::Event<> VeltoEvents::InterstitialLoadedEvent;
engine::Event<> VeltoEvents::InterstitialFailedEvent;
engine::Event<> VeltoEvents::EndInit;
engine::Event<const std::string&, float> VeltoEvents::ChangeStatus;
engine::Event<> VeltoEvents::EndShowStatus;

namespace {

// The "_ALL" entry lets every payment channel pass, including the empty one of a build without
// parameters.
constexpr const char* kPermittedPayments[] = {"_ALL"};
constexpr const char* kListenerGroups[] = {"banner",  "interstitial", "video", "rewardedVideo",
                                           "sharing", "internet",     "policy"};

}  // namespace

void VeltoEvents::isInitPlugin(std::function<void()> callback) {
  if (isInit) {
    callback();
  } else {
    EndInit.SubscribeForever(std::move(callback));
  }
}

void VeltoEvents::OnApplicationInactive() { ApplicationInactiveEvent.Raise(); }

void VeltoEvents::onInterstitialFailedStatic() {
  if (Instance) Instance->onInterstitialFailed();
}

void VeltoEvents::Awake() {
  // The scene the plugin starts in counts as seen, so that the first change after it is told
  // apart from the first scene of the run.
  if (const engine::Scene* scene = engine::SceneManager::ActiveScene()) currentLevel = scene->name();
  framework::VeltoParseJsonConfig::EnsureInstance();
  framework::VeltoParseJsonConfig::isParseEnd([this] { StartPlugin(); }, this);
}

void VeltoEvents::StartPlugin() {
  if (Instance && Instance != this) {
    engine::Node::Destroy(&node());
    return;
  }
  const auto buildParams = framework::VeltoParseJsonConfig::GetVeltoBuildParams();
  const std::string payment = buildParams ? buildParams->payment : std::string();
  const bool permitted = std::any_of(std::begin(kPermittedPayments), std::end(kPermittedPayments),
                                     [&](std::string_view p) { return p == payment || p == "_ALL"; });
  if (!permitted) {
    engine::Node::Destroy(&node());
    return;
  }

  Instance = this;
  engine::Node::DontDestroyOnLoad(&node());
  node().name = kObjectName;
  currentObjectName = node().name;
  RegisterNativeMessages();

  if (customCodeEnable) SyncFromHost(true);
  if (AutoInterstitial) {
    SubscribeForwarders();
    autoInterstitialScenes = AutoInterstitialScene::UpdateList(std::move(autoInterstitialScenes), false);
  }
  if (AutoPause) {
    sceneLoadedHandle_ = engine::SceneManager::sceneLoaded.Subscribe([this](const std::string&, int) {
      if (PauseController::needToPause) StartCoroutine(RepauseRoutine());
    });
    subscriptions_.push_back(Ad::Interstitial::Impression.Subscribe([] { PauseController::PauseApp(); }));
    subscriptions_.push_back(Ad::Interstitial::Closed.Subscribe([] { PauseController::ResumeApp(); }));
  }
  statusSequence_.Listen();

  NativeBridge::SetDebugMode(DebugMode);
  if (Ad::enableCrossRequired) NativeBridge::EnableCross(currentObjectName);
  for (const char* group : kListenerGroups) NativeBridge::AddAdListener(currentObjectName, group);

  isInit = true;
  EndInit.Raise();
}

// The handlers capture this, so OnDestroy has to unregister them. The quoted names are the ones
// messages arrive under and must stay even if a method is renamed.
void VeltoEvents::RegisterNativeMessages() {
  using engine::NativeMessages;
  NativeMessages::Register(*this, "onAdEvent", [this](const std::string& t) { onAdEvent(t); });
  NativeMessages::Register(*this, "onPolicyHandler", [this](const std::string& t) { onPolicyHandler(t); });
  NativeMessages::Register(*this, "onShareHandler", [this](const std::string& t) { onShareHandler(t); });
  NativeMessages::Register(*this, "onInternetConnection", [this](const std::string& t) { onInternetConnection(t); });
  NativeMessages::Register(*this, "onCrossClicked", [this](const std::string&) { onCrossClicked(); });
  NativeMessages::Register(*this, "AdDisabledMessageHandler",
                           [this](const std::string& t) { AdDisabledMessageHandler(t); });
  NativeMessages::Register(*this, "AdEnabledMessageHandler",
                           [this](const std::string& t) { AdEnabledMessageHandler(t); });
  NativeMessages::Register(*this, "onInterstitialLoaded", [this](const std::string&) { onInterstitialLoaded(); });
  NativeMessages::Register(*this, "onInterstitialFailed", [this](const std::string&) { onInterstitialFailed(); });
  NativeMessages::Register(*this, "CheckStatusPolicy", [this](const std::string& t) { CheckStatusPolicy(t); });
}

// Runs at start-up and then every frame while customCodeEnable is set, so a copied setting changed
// only on the component lasts until the next Update. At start-up it leaves the native debug mode
// and the forwarders alone, because StartPlugin deals with both right after it.
void VeltoEvents::SyncFromHost(bool atStartup) {
  DebugMode = ccDebugMode;
  DebugMenu = ccDebugMenu;
  HandleController = ccHandleController;
  CrossAd = ccCrossAd;
  AdAtStart = ccAdAtStart;
  StartScreenOpacity = ccStartScreenOpacity;
  InterstitialDelay = ccInterstitialDelay;
  // The native side is asked first, so the call is not repeated each frame once it reports debug
  // mode.
  if (!atStartup && DebugMode && !NativeBridge::GetDebugMode()) NativeBridge::SetDebugMode(true);
  if (AutoInterstitial != ccAutoInterstitial) {
    AutoInterstitial = ccAutoInterstitial;
    if (!atStartup) {
      UnsubscribeForwarders();
      if (AutoInterstitial) SubscribeForwarders();
    }
  }
  // A host without a list of its own leaves the plugin's list alone.
  if (ccAutoInterstitialScenes && autoInterstitialScenes != ccAutoInterstitialScenes)
    autoInterstitialScenes = ccAutoInterstitialScenes;
  AutoPause = ccAutoPause;
}

void VeltoEvents::SubscribeForwarders() {
  forwarders_.push_back(NewSceneEvent.Subscribe([] { NativeBridge::NewSceneEvent(); }));
  forwarders_.push_back(PauseEvent.Subscribe([] { NativeBridge::PauseSceneEvent(); }));
  forwarders_.push_back(ResumeEvent.Subscribe([] { NativeBridge::ResumeSceneEvent(); }));
  forwarders_.push_back(ApplicationInactiveEvent.Subscribe([] { NativeBridge::ApplicationInactiveEvent(); }));
  forwarders_.push_back(OrientationChangeEvent.Subscribe([] { NativeBridge::OrientationChangeEvent(); }));
}

void VeltoEvents::UnsubscribeForwarders() { forwarders_.clear(); }

void VeltoEvents::Update() {
  if (Instance != this) return;
  if (customCodeEnable) SyncFromHost(false);

  // The time check alone misses a scene that loads before `time` has caught up with the frame
  // clock (the launch scene follows the bootstrap scene within a frame): a new active scene
  // runs the rule as well.
  const engine::Scene* active = engine::SceneManager::ActiveScene();
  if (time >= engine::Time::timeSinceLevelLoad || (active && active->name() != currentLevel)) {
    SceneChangeRule();
  } else {
    time += static_cast<float>(engine::Time::deltaTime);
  }
  if (static_cast<float>(engine::Time::timeScale) != currentTimescale) TimeScaleRule();
  const engine::ScreenOrientation orientation = engine::Device::Orientation();
  if (CurrentOrientation != orientation) {
    CurrentOrientation = orientation;
    OrientationChangeEvent.Raise();
  }
}

// A scene counts as new by its name alone, so loading the same one again raises nothing.
void VeltoEvents::SceneChangeRule() {
  engine::Scene* scene = engine::SceneManager::ActiveScene();
  if (!scene || scene->name() == currentLevel) return;
  const std::string& name = scene->name();

  // No event for the first scene seen, while currentLevel is still empty, for the one after
  // kBootstrapScene, or for one with a root node named as the marker.
  bool suppressed = currentLevel.empty() || currentLevel == kBootstrapScene;
  for (engine::Node* root : scene->RootNodes())
    if (root->name == kNoInterstitialMarker) suppressed = true;
  // With a list, only a scene named there with skip off gets the event, and an empty list
  // suppresses every scene. Without a list this test suppresses none.
  if (!suppressed && autoInterstitialScenes) {
    suppressed = std::none_of(autoInterstitialScenes->begin(), autoInterstitialScenes->end(),
                              [&](const AutoInterstitialScene& s) { return s.name == name && !s.skip; });
  }
  // A suppressed change is recorded as well, so its event is dropped and not raised later. Both
  // fields are set before Raise, so subscribers find the new name in currentLevel.
  time = 0;
  currentLevel = name;
  if (NewSceneEvent.HasSubscribers() && !suppressed && AutoInterstitial && !Ad::disablingAdsIsInProgress)
    NewSceneEvent.Raise();
}

// From 1 to 0 raises PauseEvent, from 0 to 0.5 ResumeEvent, from 1 to 0.5 neither. Update calls
// this only when the scale differs from the stored one, so a lasting pause is reported once.
void VeltoEvents::TimeScaleRule() {
  const float scale = static_cast<float>(engine::Time::timeScale);
  if (scale != 0 && currentTimescale == 0) ResumeEvent.Raise();
  if (scale == 0) PauseEvent.Raise();
  currentTimescale = scale;
}

// Started by a scene load during a pause. Each frame it pauses again if something, such as the new
// scene's code, has set the time scale above 0, until needToPause is false.
engine::Routine VeltoEvents::RepauseRoutine() {
  while (PauseController::needToPause) {
    if (engine::Time::timeScale > 0) PauseController::PauseApp();
    co_await engine::NextFrame();
  }
}

void VeltoEvents::OnGUI() {
  if (Instance == this && !customCodeEnable && DebugMenu) DrawDebugMenu();
}

void VeltoEvents::DrawDebugMenu() {
  if (!menu_) menu_ = BuildVeltoEventsMenu();
  menu_->Show();
}

// The menu object is kept for the next opening. While customCodeEnable is set, the next Update
// copies ccDebugMenu over DebugMenu, so the host's field decides.
void VeltoEvents::CloseDebugMenu() {
  DebugMenu = false;
  if (menu_) menu_->Reset();
}

void VeltoEvents::OnDestroy() {
  engine::NativeMessages::Unregister(*this);
  if (Instance != this) return;
  UnsubscribeForwarders();
  subscriptions_.clear();
  sceneLoadedHandle_.Reset();
  statusSequence_.Stop();
  Instance = nullptr;
  isInit = false;
  currentObjectName.clear();
}

// Native messages.

void VeltoEvents::onAdEvent(const std::string& json) { native_message_decoder::AdEvent(json, DebugMode); }

void VeltoEvents::onPolicyHandler(const std::string& json) { native_message_decoder::PolicyEvent(json, DebugMode); }

void VeltoEvents::onShareHandler(const std::string& json) { native_message_decoder::ShareEvent(json); }

void VeltoEvents::onInternetConnection(const std::string& text) { native_message_decoder::InternetConnection(text); }

void VeltoEvents::onCrossClicked() { Ad::OnCrossClicked(); }

void VeltoEvents::AdDisabledMessageHandler(const std::string& result) {
  native_message_decoder::AdDisabled(result, DebugMode);
}

void VeltoEvents::AdEnabledMessageHandler(const std::string& result) {
  native_message_decoder::AdEnabled(result, DebugMode);
}

void VeltoEvents::onInterstitialLoaded() { InterstitialLoadedEvent.Raise(); }

void VeltoEvents::onInterstitialFailed() { InterstitialFailedEvent.Raise(); }

void VeltoEvents::CheckStatusPolicy(const std::string& json) { native_message_decoder::CheckStatusPolicy(json); }

void VeltoEvents::SetStatusInside(std::vector<std::string> list, bool isProcess) {
  statusSequence_.Start(std::move(list), isProcess);
}

void VeltoEvents::ResetStatics() {
  state = VeltoEventsState{};
  for (auto* event : {&NewSceneEvent, &PauseEvent, &ResumeEvent, &ApplicationInactiveEvent, &OrientationChangeEvent,
                      &InterstitialLoadedEvent, &InterstitialFailedEvent, &EndInit, &EndShowStatus})
    event->Clear();
  ChangeStatus.Clear();
  PauseController::Reset();
  Ad::ResetState();
  Policy::ResetEvents();
  Sharing::ResetEvents();
  Internet::ResetEvents();
}

}  // namespace events
