#include "events/velto_events.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/json/json_node.h"
#include "engine/json/json_value.h"
#include "engine/native/native_messages.h"
#include "engine/store/settings_store.h"
#include "events/ad.h"
#include "events/events_log.h"
#include "events/internet.h"
#include "events/native_bridge.h"
#include "events/pause_controller.h"
#include "events/policy.h"
#include "events/sharing.h"
#include "events/today.h"
#include "events/velto_events_menu.h"
#include "framework/velto_network.h"
#include "framework/velto_parse_json_config.h"

namespace events {

bool VeltoEvents::customCodeEnable = false;
bool VeltoEvents::ccDebugMode = false;
bool VeltoEvents::ccDebugMenu = false;
bool VeltoEvents::ccHandleController = false;
bool VeltoEvents::ccAutoInterstitial = true;
bool VeltoEvents::ccCrossAd = false;
bool VeltoEvents::ccAdAtStart = true;
float VeltoEvents::ccStartScreenOpacity = 0.95f;
bool VeltoEvents::ccAutoPause = false;
int VeltoEvents::ccInterstitialDelay = 60;
AutoInterstitialSceneList VeltoEvents::ccAutoInterstitialScenes;

VeltoEvents* VeltoEvents::Instance = nullptr;
bool VeltoEvents::isInit = false;
std::string VeltoEvents::currentObjectName;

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

std::vector<std::string> VeltoEvents::statuses;
int VeltoEvents::indexStatus = 0;
bool VeltoEvents::isProcessStatus = false;
bool VeltoEvents::fastChange = false;
int VeltoEvents::ALL_TIME = 30;
bool VeltoEvents::adsLoaded = false;
bool VeltoEvents::shown = false;
bool VeltoEvents::firstShow = false;
bool VeltoEvents::ListenerReady = false;
float VeltoEvents::acum = 0;
float VeltoEvents::deltaInterval = 0.5f;
bool VeltoEvents::TokenCancel = false;

namespace {

constexpr const char* kPermittedPayments[] = {"_ALL"};
constexpr const char* kListenerGroups[] = {"banner",  "interstitial", "video", "rewardedVideo",
                                           "sharing", "internet",     "policy"};

const framework::VeltoLogger& Log() { return EventsLog(); }

std::mt19937& Random() {
  static std::mt19937 random{std::random_device{}()};
  return random;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A member's text, or the failure that ends the decoding of a message.
std::string TextMember(const engine::JsonValue& object, std::string_view key) {
  const engine::JsonValue* member = object.Find(key);
  if (!member) throw std::runtime_error("member \"" + std::string(key) + "\" is missing");
  if (!member->IsString()) throw std::runtime_error("member \"" + std::string(key) + "\" is not a text");
  return member->AsString();
}

// Reads "bannerType"/"event" (or "event"/"type") in order; a member after a failure stays "none".
void DecodeTwoTexts(const std::string& text, const char* firstKey, std::string& first, const char* secondKey,
                    std::string& second, const char* errorPrefix) {
  first = second = "none";
  try {
    engine::JsonValue message;
    if (!engine::JsonValue::Parse(text, message) || !message.IsObject()) throw std::runtime_error("not a JSON object");
    first = TextMember(message, firstKey);
    second = TextMember(message, secondKey);
  } catch (const std::exception&) {
    Log().LogError(errorPrefix + text);
  }
}

// "data"."reward" as a 32-bit integer: numbers round to the nearest, halves to even; a text must
// hold a whole number; a missing or null reward is 0. Anything else, or a value outside the
// 32-bit range, is a failure.
std::int32_t DecodeReward(const std::string& text) {
  engine::JsonValue message;
  if (!engine::JsonValue::Parse(text, message) || !message.IsObject()) throw std::runtime_error("not a JSON object");
  const engine::JsonValue* data = message.Find("data");
  if (!data || !data->IsObject()) throw std::runtime_error("member \"data\" is missing or not an object");
  const engine::JsonValue& reward = (*data)["reward"];
  double value = 0;
  switch (reward.GetKind()) {
    case engine::JsonValue::Kind::Null:
      return 0;
    case engine::JsonValue::Kind::Number:
      value = std::nearbyint(reward.AsNumber());
      break;
    case engine::JsonValue::Kind::String: {
      const std::string digits = reward.AsString();
      std::size_t used = 0;
      long long parsed = 0;
      try {
        parsed = std::stoll(digits, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      if (used == 0 || used != digits.size() || std::isspace(static_cast<unsigned char>(digits.front())))
        throw std::runtime_error("reward \"" + digits + "\" is not a whole number");
      value = static_cast<double>(parsed);
      break;
    }
    default:
      throw std::runtime_error("reward is not a number");
  }
  if (!(value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max()))
    throw std::runtime_error("reward " + reward.ToText() + " is outside the 32-bit range");
  return static_cast<std::int32_t>(value);
}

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
  loadedHandle_ = InterstitialLoadedEvent.Subscribe([this] { OnStatusInterstitialLoaded(); });
  failedHandle_ = InterstitialFailedEvent.Subscribe([] {});

  NativeBridge::SetDebugMode(DebugMode);
  if (Ad::enableCrossRequired) NativeBridge::EnableCross(currentObjectName);
  for (const char* group : kListenerGroups) NativeBridge::AddAdListener(currentObjectName, group);

  isInit = true;
  EndInit.Raise();
}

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

void VeltoEvents::SyncFromHost(bool atStartup) {
  DebugMode = ccDebugMode;
  DebugMenu = ccDebugMenu;
  HandleController = ccHandleController;
  CrossAd = ccCrossAd;
  AdAtStart = ccAdAtStart;
  StartScreenOpacity = ccStartScreenOpacity;
  InterstitialDelay = ccInterstitialDelay;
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

  if (time >= engine::Time::timeSinceLevelLoad) {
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

void VeltoEvents::SceneChangeRule() {
  engine::Scene* scene = engine::SceneManager::ActiveScene();
  if (!scene || scene->name() == currentLevel) return;
  const std::string& name = scene->name();

  bool suppressed = currentLevel.empty() || currentLevel == kBootstrapScene;
  for (engine::Node* root : scene->RootNodes())
    if (root->name == kNoInterstitialMarker) suppressed = true;
  if (!suppressed && autoInterstitialScenes) {
    suppressed = std::none_of(autoInterstitialScenes->begin(), autoInterstitialScenes->end(),
                              [&](const AutoInterstitialScene& s) { return s.name == name && !s.skip; });
  }
  time = 0;
  currentLevel = name;
  if (NewSceneEvent.HasSubscribers() && !suppressed && AutoInterstitial && !Ad::disablingAdsIsInProgress)
    NewSceneEvent.Raise();
}

void VeltoEvents::TimeScaleRule() {
  const float scale = static_cast<float>(engine::Time::timeScale);
  if (scale != 0 && currentTimescale == 0) ResumeEvent.Raise();
  if (scale == 0) PauseEvent.Raise();
  currentTimescale = scale;
}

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
  loadedHandle_.Reset();
  failedHandle_.Reset();
  Instance = nullptr;
  isInit = false;
  currentObjectName.clear();
}

// Native messages.

void VeltoEvents::onAdEvent(const std::string& json) {
  std::string bannerType, event;
  DecodeTwoTexts(json, "bannerType", bannerType, "event", event, "Error Parse Event. json : ");
  auto debug = [this](std::string_view line) {
    if (DebugMode) Log().Log(line);
  };
  if (bannerType == "interstitial") {
    if (event == "ready") {
      debug("Interstitial ready event handled");
      Ad::Interstitial::OnReadyEvent();
    } else if (event == "commercialReady") {
      debug("Interstitial commercial ready event handled");
      Ad::Interstitial::OnCommercialReady();
    } else if (event == "imp") {
      debug("Interstitial impression event handled");
      Ad::Interstitial::OnImpressionEvent();
    } else if (event == "closed") {
      debug("Interstitial closed event handled");
      Ad::Interstitial::OnClosedEvent();
    } else {
      Ad::Interstitial::OnUnknownEvent();
    }
  } else if (bannerType == "rewardedVideo") {
    if (event == "ready") {
      debug("Rewarded video ready event handled");
      Ad::RewardedVideo::OnReadyEvent();
    } else if (event == "imp") {
      debug("Rewarded video impression event handled");
      Ad::RewardedVideo::OnImpressionEvent();
    } else if (event == "success") {
      std::int32_t reward = 0;
      try {
        reward = DecodeReward(json);
      } catch (const std::exception& error) {
        Log().LogError("Error Parse Event. json : " + json + "\n" + error.what());
      }
      debug("Rewarded video success event handled with value: " + std::to_string(reward));
      Ad::RewardedVideo::OnSuccessEvent(reward);
    } else if (event == "closed") {
      debug("Rewarded video closed event handled");
      Ad::RewardedVideo::OnClosedEvent();
    } else {
      Ad::RewardedVideo::OnUnknownEvent();
    }
  } else {
    Ad::OnAdUnknownEvent();
  }
}

void VeltoEvents::onPolicyHandler(const std::string& json) {
  std::string event, type;
  DecodeTwoTexts(json, "event", event, "type", type, "Error Parse Event. json: ");
  auto debug = [this](const std::string& line) {
    if (DebugMode) Log().Log(line);
  };
  if (event == "ready") {
    debug("Policy ready event handled");
    Policy::OnReadyEvent();
  } else if (event == "shown") {
    debug("Policy shown event handled");
    Policy::OnShownEvent();
  } else if (event == "error") {
    debug("Policy error event handled: " + type);
    Policy::OnErrorEvent(type);
  } else if (event == "accepted") {
    debug("Policy accepted event handled: " + type);
    Policy::OnAcceptedEvent(type);
  } else if (event == "revoked") {
    debug("Policy revoked event handled: " + type);
    Policy::OnRevokedEvent(type);
  }
}

void VeltoEvents::onShareHandler(const std::string& json) {
  const engine::JsonNode message = engine::JsonNode::Parse(json);
  const std::string result = message["result"].ToString();
  if (result == "\"complete\"") {
    Sharing::OnCompletedEvent();
  } else if (result == "\"canceled\"") {
    Sharing::OnCaneledEvent();
  } else if (result == "\"error\"") {
    Sharing::OnErrorEvent(message["errorText"].ToString());
  }
}

void VeltoEvents::onInternetConnection(const std::string& text) {
  if (text == "true") {
    Internet::OnSucceededEvent();
  } else {
    Internet::OnNotEstablishedEvent();
  }
}

void VeltoEvents::onCrossClicked() { Ad::OnCrossClicked(); }

void VeltoEvents::AdDisabledMessageHandler(const std::string& result) {
  Ad::OnFinishDisableAd(EqualsIgnoringCase(result, "success"));
  if (DebugMode) Log().Log("Disable Ads event handled with message: " + result);
}

void VeltoEvents::AdEnabledMessageHandler(const std::string& result) {
  Ad::OnFinishEnableAd(EqualsIgnoringCase(result, "success"));
  if (DebugMode) Log().Log("Enable Ads event handled with message: " + result);
}

void VeltoEvents::onInterstitialLoaded() { InterstitialLoadedEvent.Raise(); }

void VeltoEvents::onInterstitialFailed() { InterstitialFailedEvent.Raise(); }

void VeltoEvents::CheckStatusPolicy(const std::string& json) {
  Policy::CheckStatus(engine::JsonNode::Parse(json)["type"].ToString());
}

// Start-up status sequence and start popup.

void VeltoEvents::SetStatusInside(std::vector<std::string> list, bool isProcess) {
  // A new sequence replaces a running one, with a timer of its own.
  if (statusRoutine_) StopCoroutine(statusRoutine_);
  statusRoutine_ = 0;
  acum = 0;
  TokenCancel = false;
  statuses = std::move(list);
  isProcessStatus = isProcess;
  indexStatus = -1;
  adsLoaded = false;
  NextStatus();
}

void VeltoEvents::NextStatus() {
  const int count = static_cast<int>(statuses.size());
  if (adsLoaded) {
    if (isProcessStatus) {
      fastChange = true;
    } else {
      indexStatus = count;
    }
  }
  ++indexStatus;
  if (indexStatus >= count) {
    EndStatusSequence();
    return;
  }
  const float per = static_cast<float>(ALL_TIME) / static_cast<float>(count);
  const float duration = fastChange ? static_cast<float>(std::uniform_int_distribution<int>(2, 3)(Random()))
                                    : std::uniform_real_distribution<float>(per * 0.5f, per)(Random());
  if (indexStatus != 0) ChangeStatus.Raise(statuses[indexStatus], per * 0.75f / duration);
  statusRoutine_ = StartCoroutine(StatusTimer(duration));
}

engine::Routine VeltoEvents::StatusTimer(float duration) {
  while (acum < duration && !TokenCancel) {
    acum += deltaInterval;
    co_await engine::Seconds(deltaInterval);
  }
  acum = 0;
  TokenCancel = false;
  statusRoutine_ = 0;
  NextStatus();
}

void VeltoEvents::OnStatusInterstitialLoaded() {
  Log().Log("interstitialLoadedEvent");
  adsLoaded = true;
  TokenCancel = true;
}

void VeltoEvents::EndStatusSequence() {
  loadedHandle_.Reset();
  failedHandle_.Reset();
  NativeBridge::RemoveInterstitialListener();
  EndShowStatus.Raise();
  if (adsLoaded) {
    engine::SettingsStore::SetInt(kLastStartupDayKey, DayOfYear(Today()));
    engine::SettingsStore::Save();
    shown = true;
  }
  firstShow = true;
}

bool VeltoEvents::isShowStartPopup() {
  if (!Instance) return false;
  try {
    if (firstShow) return false;
    ListenerReady = NativeBridge::SetInterstitialListener(currentObjectName);
    if (shown || !framework::VeltoNetwork::IsConnected() || !ListenerReady) return false;
    if (engine::SettingsStore::GetInt(kLastStartupDayKey, -1) != DayOfYear(Today())) return true;
    shown = true;
    return false;
  } catch (const std::exception& error) {
    Log().LogError(std::string("isShowStartPopup Error. Message: ") + error.what());
    return false;
  }
}

void VeltoEvents::ResetStatics() {
  customCodeEnable = false;
  ccDebugMode = ccDebugMenu = ccHandleController = ccCrossAd = ccAutoPause = false;
  ccAutoInterstitial = ccAdAtStart = true;
  ccStartScreenOpacity = 0.95f;
  ccInterstitialDelay = 60;
  ccAutoInterstitialScenes.reset();
  Instance = nullptr;
  isInit = false;
  currentObjectName.clear();
  for (auto* event : {&NewSceneEvent, &PauseEvent, &ResumeEvent, &ApplicationInactiveEvent, &OrientationChangeEvent,
                      &InterstitialLoadedEvent, &InterstitialFailedEvent, &EndInit, &EndShowStatus})
    event->Clear();
  ChangeStatus.Clear();
  statuses.clear();
  indexStatus = 0;
  isProcessStatus = fastChange = adsLoaded = shown = firstShow = ListenerReady = TokenCancel = false;
  ALL_TIME = 30;
  acum = 0;
  deltaInterval = 0.5f;
  PauseController::Reset();
  Ad::ResetState();
  Policy::ResetEvents();
  Sharing::ResetEvents();
  Internet::ResetEvents();
}

}  // namespace events
