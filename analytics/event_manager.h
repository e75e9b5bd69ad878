#pragma once
// The analytics plugin's component, on the persistent node "Omnistat". The static operations report
// usage events to the native analytics services through NativeBridge: the fixed kinds go out at once,
// custom and timed events and custom data are checked, held back until start-up and then replayed
// in the order given. The component also reports scene changes and pauses by itself and carries a
// random test-event generator. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "analytics/event_cache.h"
#include "analytics/event_data.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "framework/menu.h"

namespace Omnistat {

// A reserved key ("custom_event_name", "end_timed_event") in event data or custom data; thrown to the
// caller, nothing is sent or cached.
class ReservedKeyError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

using EmptyEventHandler = engine::Event<>;

class EventManager : public engine::Component {
 public:
  static constexpr const char* kNodeName = "Omnistat";
  static constexpr std::size_t kMaxDataKeys = 8;

  // Settings.
  bool DebugMode = false;  // sets the bridge's debug flag at start-up
  bool DebugMenu = false;  // draws the plugin's debug menu
  bool HandleController = false;
  std::string btnIdxOut;
  bool isGenerateEvent = false;  // the test generator runs (started at start-up when set)

  // Written by the plugin host; while customCodeEnable is set they override the settings above.
  static inline bool customCodeEnable = false;
  static inline bool ccDebugMode = false;
  static inline bool ccDebugMenu = false;
  static inline bool ccHandleController = false;

  // The live component; nullptr until start-up and after its node is destroyed.
  static inline EventManager* Instance = nullptr;
  static inline const std::vector<std::string> permittedPaymentChannels{"_ALL"};

  std::string currentLevel;
  float currentTimescale = 1;

  // Raised on the live component after the matching event has been sent.
  EmptyEventHandler NewSceneEvent, PauseEvent, ResumeEvent, StartSceneEvent, ButtonClickEvent, StartLevelEvent,
      LevelWinEvent, LevelLoseEvent, GameOverEvent, LootAppendEvent, LootConsumeEvent, InappShopButtonClickEvent,
      InappItemButtonClickEvent, InappPurchaseCompletedEvent, InappPurchaseFailedEvent, InappPurchaseCancelledEvent,
      InappPurchaseRefundedEvent, InappPurchaseRestoredEvent, RevenueLogEvent, RevenueLogWithDataEvent, LogEventEvent,
      LogTimedEventEvent, EndTimedEventEvent;

  // Fixed event kinds: sent at once, whether or not the plugin has started.
  static void StartScene(std::int32_t sceneID, const std::string& sceneName);
  static void ButtonClick(const std::string& nameButton);
  static void StartLevel(const std::string& nameLevel, const std::string& mode);
  static void LevelWin(const std::string& nameLevel, const std::string& mode);
  static void LevelLose(const std::string& nameLevel, const std::string& mode);
  static void GameOver(const std::string& mode);
  static void LootAppend(const std::string& name, std::int32_t volume);
  static void LootConsume(const std::string& name, std::int32_t volume, const std::string& target);
  static void InappShopButtonClick();
  static void InappItemButtonClick(const std::string& name, const std::string& inappItemID);
  static void InappPurchaseCompleted(const std::string& inappItemID);
  static void InappPurchaseFailed(const std::string& inappItemID);
  static void InappPurchaseCancelled(const std::string& inappItemID);
  static void InappPurchaseRefunded(const std::string& inappItemID);
  static void InappPurchaseRestored(bool result);
  static void ANlogRevenue(const std::string& productID, float price, std::int32_t quantity);
  // The receipt goes to the bridge only; it is never written to the log.
  static void ANlogRevenueWithData(const std::string& productID, float price, std::int32_t quantity,
                                   const std::string& type, const std::string& receipt, const std::string& data);
  static void EmptyEvent() {}

  // Custom events and custom data. Data given as std::nullopt is missing. Throw ReservedKeyError.
  static void LogEvent(const std::string& name);
  static void LogEvent(const std::string& name, const std::optional<EventData>& data);
  static void LogTimedEvent(const std::string& name);
  static void LogTimedEvent(const std::string& name, const std::optional<EventData>& data);
  static void EndTimedEvent(const std::string& name);
  static void SetCustomData(const std::optional<EventData>& data);

  // No balancer configuration type exists in this application: always empty.
  static std::string BalancerConfigVersion() { return {}; }

  // The plugin's debug menu (Main, Generate Events, Custom Events, Inner Events ...), drawn by the
  // host, or by the component itself in the GUI pass while DebugMenu is set and no host manages it.
  void DrawDebugMenu();
  void CloseDebugMenu();
  static framework::Menu& DebugMenuModel();

  // The test generator: every 0.1 s of scaled time after a first 0.3 s, one random fixed test event.
  void GenerateEvent(const std::string& name);
  void RandomGenerate();
  void GenerateEventsStart();
  void GenerateEventsStop();
  static inline const std::vector<std::string> generatedEventNames{"StartScene",
                                                                   "ButtonClick",
                                                                   "LootAppend",
                                                                   "LootConsume",
                                                                   "StartLevel",
                                                                   "LevelWin",
                                                                   "LevelLose",
                                                                   "GameOver",
                                                                   "InappShopButtonClick",
                                                                   "InappItemButtonClick",
                                                                   "InappPurchaseCompleted",
                                                                   "InappPurchaseFailed",
                                                                   "InappPurchaseCancelled",
                                                                   "InappPurchaseRefunded",
                                                                   "InappPurchaseRestored",
                                                                   "LogEvent",
                                                                   "ANlogRevenue",
                                                                   "ANlogRevenueWithData"};
  static void SetRandomSeed(std::uint32_t seed);

  // Events cached before start-up and the pending custom data.
  static std::size_t CachedEventCount();
  static const EventData& PendingCustomData();
  // Drops the cache, the pending data and the host copies (tests, shutdown).
  static void ResetStaticState();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnGUI() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

 private:
  void StartUp();
  void SyncHost();
  void CheckScene();
  void CheckTimeScale();
  void DestroySelf();
  static void SendCache();
  static void Report(const char* operation, const std::string& parameters, EmptyEventHandler EventManager::*event);
  struct LogCall;
  static void LogCustom(const LogCall& call, const std::string& name, const std::optional<EventData>* data);
  static bool DebugOn();

  bool destroying_ = false;
};

}  // namespace Omnistat
