/*
 * Sends each usage event to NativeBridge and then tells the live component. Fixed kinds go
 * straight to the bridge and then through Report, which writes the debug line and raises the
 * matching event. Custom and timed events run through LogCustom, which checks them and either
 * sends them or, while Instance is null, puts them in the static cache. StartUp sets Instance,
 * starts the bridge and replays that cache through the same public calls, so its order of steps
 * matters. After that Update polls the active scene and the time scale once per frame.
 */
#include "analytics/event_manager.h"

#include <algorithm>
#include <functional>
#include <map>
#include <random>

#include "analytics/debug_line_bridge.h"
#include "analytics/native_bridge.h"
#include "analytics/omnistat_logger.h"
#include "analytics/omnistat_menu.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "framework/velto_parse_json_config.h"

namespace Omnistat {
namespace {

constexpr double kGeneratorFirstWait = 0.3;
constexpr double kGeneratorInterval = 0.1;

// The cache lives outside the component because events can arrive before one exists. As a
// function-local static it is built on first use, whatever the order of static initialisation.
EventCache& Cache() {
  static EventCache cache;
  return cache;
}

// Custom data given before start-up; it stays stored after being sent.
EventData& CustoData() {
  static EventData data;
  return data;
}

// Seeded from the system on first use, so runs differ unless SetRandomSeed is called.
std::mt19937& Random() {
  static std::mt19937 random{std::random_device{}()};
  return random;
}

// Throws at the first reserved key found. Callers run this before they store or send anything, so
// a refused set leaves no trace.
void CheckReservedKeys(const EventData& data) {
  for (const char* key : {"custom_event_name", "end_timed_event"}) {
    if (data.Contains(key)) {
      throw ReservedKeyError(std::string("Нельзя использовать ") + key + " в качестве ключа кастомного события!");
    }
  }
}

// Keeps the last kMaxDataKeys keys added, warning for each one removed.
void TrimKeys(EventData& data) {
  // The early return also keeps the unsigned subtraction below from wrapping. With 10 keys the
  // excess is 2: entries 0 and 1 are named in warnings and removed, and the 8 added later stay.
  if (data.size() <= EventManager::kMaxDataKeys) return;
  const std::size_t excess = data.size() - EventManager::kMaxDataKeys;
  // The names are read from the entries, so the warnings must come before RemoveFirst.
  for (std::size_t i = 0; i < excess; ++i) engine::Log::Warning("Был удален эвент: " + data.Entries()[i].first);
  data.RemoveFirst(excess);
}

std::string BoolText(bool value) { return value ? "True" : "False"; }

}  // namespace

// Either flag is enough. The bridge's flag also works with no live component, and the two can
// differ: StartUp passes DebugMode to the bridge once, while SyncHost may change the component's
// copy in any frame.
bool EventManager::DebugOn() { return NativeBridge::DebugMode() || (Instance && Instance->DebugMode); }

// One line "<operation>, <parameters>" in debug mode, then the instance event.
void EventManager::Report(const char* operation, const std::string& parameters,
                          EmptyEventHandler EventManager::*event) {
  // StartScene(4, "Console") gives "StartScene, sceneName=Console, sceneID=4". The member pointer
  // lets one function raise whichever event belongs to the operation; with no live component the
  // line is still written but nothing is raised.
  if (DebugOn()) Logger().Log(std::string(operation) + ", " + parameters);
  if (Instance) (Instance->*event).Raise();
}

// The bridge call comes before Report, here and in the other fixed kinds, so a handler of the
// raised event runs after the native side has been given the event.
void EventManager::StartScene(std::int32_t sceneID, const std::string& sceneName) {
  NativeBridge::StartScene(sceneID, sceneName);
  Report("StartScene", "sceneName=" + sceneName + ", sceneID=" + std::to_string(sceneID),
         &EventManager::StartSceneEvent);
}

void EventManager::ButtonClick(const std::string& nameButton) {
  NativeBridge::ButtonClick(nameButton);
  Report("ButtonClick", "nameButton=" + nameButton, &EventManager::ButtonClickEvent);
}

void EventManager::StartLevel(const std::string& nameLevel, const std::string& mode) {
  NativeBridge::StartLevel(nameLevel, mode);
  Report("StartLevel", "nameLevel=" + nameLevel + ", mode=" + mode, &EventManager::StartLevelEvent);
}

void EventManager::LevelWin(const std::string& nameLevel, const std::string& mode) {
  NativeBridge::LevelWin(nameLevel, mode);
  Report("LevelWin", "nameLevel=" + nameLevel + ", mode=" + mode, &EventManager::LevelWinEvent);
}

void EventManager::LevelLose(const std::string& nameLevel, const std::string& mode) {
  NativeBridge::LevelLose(nameLevel, mode);
  Report("LevelLose", "nameLevel=" + nameLevel + ", mode=" + mode, &EventManager::LevelLoseEvent);
}

void EventManager::GameOver(const std::string& mode) {
  NativeBridge::GameOver(mode);
  Report("GameOver", "mode=" + mode, &EventManager::GameOverEvent);
}

void EventManager::LootAppend(const std::string& name, std::int32_t volume) {
  NativeBridge::LootAppend(name, volume);
  Report("LootAppend", "name=" + name + ", volume=" + std::to_string(volume), &EventManager::LootAppendEvent);
}

void EventManager::LootConsume(const std::string& name, std::int32_t volume, const std::string& target) {
  NativeBridge::LootConsume(name, volume, target);
  Report("LootConsume", "name=" + name + ", volume=" + std::to_string(volume) + ", target=" + target,
         &EventManager::LootConsumeEvent);
}

void EventManager::InappShopButtonClick() {
  NativeBridge::InappShopButtonClick();
  Report("InappShopButtonClick", std::string(), &EventManager::InappShopButtonClickEvent);
}

void EventManager::InappItemButtonClick(const std::string& name, const std::string& inappItemID) {
  NativeBridge::InappItemButtonClick(name, inappItemID);
  Report("InappItemButtonClick", "name=" + name + ", inappItemID=" + inappItemID,
         &EventManager::InappItemButtonClickEvent);
}

void EventManager::InappPurchaseCompleted(const std::string& inappItemID) {
  NativeBridge::InappPurchaseCompleted(inappItemID);
  Report("InappPurchaseCompleted", "inappItemID=" + inappItemID, &EventManager::InappPurchaseCompletedEvent);
}

void EventManager::InappPurchaseFailed(const std::string& inappItemID) {
  NativeBridge::InappPurchaseFailed(inappItemID);
  Report("InappPurchaseFailed", "inappItemID=" + inappItemID, &EventManager::InappPurchaseFailedEvent);
}

void EventManager::InappPurchaseCancelled(const std::string& inappItemID) {
  NativeBridge::InappPurchaseCancelled(inappItemID);
  Report("InappPurchaseCancelled", "inappItemID=" + inappItemID, &EventManager::InappPurchaseCancelledEvent);
}

void EventManager::InappPurchaseRefunded(const std::string& inappItemID) {
  NativeBridge::InappPurchaseRefunded(inappItemID);
  Report("InappPurchaseRefunded", "inappItemID=" + inappItemID, &EventManager::InappPurchaseRefundedEvent);
}

void EventManager::InappPurchaseRestored(bool result) {
  NativeBridge::InappPurchaseRestored(result);
  Report("InappPurchaseRestored", "result=" + BoolText(result), &EventManager::InappPurchaseRestoredEvent);
}

// FloatText keeps the price short in the log: 0.99 appears as "0.99", where std::to_string would
// give "0.990000".
void EventManager::ANlogRevenue(const std::string& productID, float price, std::int32_t quantity) {
  NativeBridge::ANlogRevenue(productID, price, quantity);
  Report("ANlogRevenue",
         "productID=" + productID + ", price=" + DebugLineBridge::FloatText(price) +
             ", quantity=" + std::to_string(quantity),
         &EventManager::RevenueLogEvent);
}

void EventManager::ANlogRevenueWithData(const std::string& productID, float price, std::int32_t quantity,
                                        const std::string& type, const std::string& receipt, const std::string& data) {
  NativeBridge::ANlogRevenueWithData(productID, price, quantity, type, receipt, data);
  Report("ANlogRevenueWithData",
         "productID=" + productID + ", price=" + DebugLineBridge::FloatText(price) +
             ", quantity=" + std::to_string(quantity) + ", type=" + type + ", data=" + data,
         &EventManager::RevenueLogWithDataEvent);
}

// What LogEvent and LogTimedEvent share, with and without data: the checks, the cache until the
// manager has started, the bridge call, the debug line and the event raised.
struct EventManager::LogCall {
  const char* emptyNameError;
  // Read only when the call form takes data; the forms without data never reach that check.
  const char* nullDataError;
  // The event name is appended directly, so the text carries its own separator.
  const char* debugLine;
  const char* timed;  // the cache's "start", or empty
  // Set only for timed events with data; plain custom events pass all their keys on.
  bool trimKeys;
  // LogCustom calls this one when no data argument was given and sendWithData otherwise.
  void (*send)(const std::string& name);
  void (*sendWithData)(const std::string& name, const EventData& data);
  EmptyEventHandler EventManager::*raised;
};

// The data pointer has three states: null means the caller used the form without data, a pointer
// to an empty optional means the data is missing and is an error, and a pointer to a value is used
// even when that value has no keys.
void EventManager::LogCustom(const LogCall& call, const std::string& name, const std::optional<EventData>* data) {
  if (name.empty()) {
    Logger().LogError(call.emptyNameError);
    return;
  }
  if (data && !*data) {
    Logger().LogError(call.nullDataError);
    return;
  }
  // Checked before caching so that the exception reaches the caller who supplied the key. Found
  // only at replay, it would break off SendCache after the cache had already been emptied.
  if (data) CheckReservedKeys(**data);
  if (!Instance) {
    // The data is cached untrimmed. Replay comes back through this function with Instance set, and
    // trimming happens then.
    Cache().Add({name, data ? *data : std::nullopt, call.timed});
    return;
  }
  if (!data) {
    call.send(name);
    if (DebugOn()) Logger().Log(call.debugLine + name);
  } else {
    // A copy, because trimming must not change the caller's data. The debug line prints this copy
    // and so shows exactly the keys that were sent.
    EventData kept = **data;
    if (call.trimKeys) TrimKeys(kept);
    call.sendWithData(name, kept);
    if (DebugOn()) Logger().Log(call.debugLine + name + ", data: " + kept.ToJson());
  }
  (Instance->*call.raised).Raise();
}

namespace {

// Each wrapper fixes one argument form of the bridge call, giving LogCall a plain function pointer
// to store.
void SendEvent(const std::string& name) { NativeBridge::LogEvent(name); }
void SendEventData(const std::string& name, const EventData& data) { NativeBridge::LogEvent(name, data); }
void SendTimed(const std::string& name) { NativeBridge::LogTimedEvent(name); }
void SendTimedData(const std::string& name, const EventData& data) { NativeBridge::LogTimedEvent(name, data); }

}  // namespace

void EventManager::LogEvent(const std::string& name) {
  // sendWithData is filled in but not reached from here, since this form passes a null data
  // pointer.
  static const LogCall call{
      "ERROR Empty logEventName; LogEvent", "", "LogEvent, with name: ", "", false, &SendEvent, &SendEventData,
      &EventManager::LogEventEvent};
  LogCustom(call, name, nullptr);
}

void EventManager::LogEvent(const std::string& name, const std::optional<EventData>& data) {
  static const LogCall call{"ERROR Empty logEventName at LogEvent",
                            "ERROR Data is null at LogEvent",
                            "LogEvent, with name: ",
                            "",
                            false,
                            &SendEvent,
                            &SendEventData,
                            &EventManager::LogEventEvent};
  LogCustom(call, name, &data);
}

void EventManager::LogTimedEvent(const std::string& name) {
  static const LogCall call{"ERROR Empty timedEventName at LogTimedEvent",
                            "",
                            "LogTimedEvent, with name: ",
                            "start",
                            false,
                            &SendTimed,
                            &SendTimedData,
                            &EventManager::LogTimedEventEvent};
  LogCustom(call, name, nullptr);
}

void EventManager::LogTimedEvent(const std::string& name, const std::optional<EventData>& data) {
  // The only form that trims: a timed event with 10 keys goes out with the last 8.
  static const LogCall call{"ERROR Empty timedEventName at LogTimedEvent",
                            "ERROR Data is null at LogTimedEvent",
                            "LogTimedEvent, with name: ",
                            "start",
                            true,
                            &SendTimed,
                            &SendTimedData,
                            &EventManager::LogTimedEventEvent};
  LogCustom(call, name, &data);
}

void EventManager::EndTimedEvent(const std::string& name) {
  if (name.empty()) {
    Logger().LogError("ERROR Empty timedEventName at EndTimedEvent");
    return;
  }
  if (!Instance) {
    // Ends are cached in the same queue as starts, so replay sends a start before the end that
    // followed it.
    Cache().Add({name, std::nullopt, "stop"});
    return;
  }
  NativeBridge::EndTimedEvent(name);
  if (DebugOn()) Logger().Log("EndTimedEvent: " + name);
  Instance->EndTimedEventEvent.Raise();
}

void EventManager::SetCustomData(const std::optional<EventData>& data) {
  // Missing data and an empty set are treated alike: nothing is sent, no error is logged, and data
  // already pending stays as it was.
  EventData kept = data.value_or(EventData{});
  CheckReservedKeys(kept);
  if (kept.empty()) return;
  TrimKeys(kept);
  if (!Instance) {
    // Replaces the pending set rather than merging with it, so of several calls before start-up
    // only the last non-empty one is sent.
    CustoData() = std::move(kept);
    return;
  }
  NativeBridge::SetCustomData(kept);
  if (DebugOn()) Logger().Log("SetCustomData  : " + kept.ToJson());
}

std::size_t EventManager::CachedEventCount() { return Cache().size(); }
const EventData& EventManager::PendingCustomData() { return CustoData(); }

// Take is called only for its side effect of emptying the cache. Instance and the random generator
// are left as they are.
void EventManager::ResetStaticState() {
  Cache().Take();
  CustoData() = EventData{};
  customCodeEnable = ccDebugMode = ccDebugMenu = ccHandleController = false;
}

// The same seed repeats the same sequence of picks in RandomGenerate.
void EventManager::SetRandomSeed(std::uint32_t seed) { Random().seed(seed); }

void EventManager::Awake() {
  // Kept from the start: the host creates the plugin in the bootstrap scene in the frame that asks
  // for the next scene, which would otherwise take the node before start-up has run. A copy that
  // is not wanted still destroys its node at start-up.
  engine::Node::DontDestroyOnLoad(&node());
}

void EventManager::Start() {
  // Start-up waits for the configuration because StartUp reads the build's payment channel from
  // it.
  framework::VeltoParseJsonConfig::EnsureInstance();
  // Dropped should this component be destroyed before the configuration is read.
  framework::VeltoParseJsonConfig::isParseEnd([this] { StartUp(); }, this);
}

void EventManager::StartUp() {
  // The first component to get here becomes the live one; a later one removes its own node and
  // leaves Instance untouched.
  if (Instance && Instance != this) {
    DestroySelf();
    return;
  }
  const auto build = framework::VeltoParseJsonConfig::GetVeltoBuildParams();
  // Without build parameters the payment is empty, which matches no named channel and passes only
  // through the "_ALL" entry.
  const std::string payment = build ? build->payment : std::string();
  const bool permitted = std::any_of(permittedPaymentChannels.begin(), permittedPaymentChannels.end(),
                                     [&](const std::string& p) { return p == payment || p == "_ALL"; });
  if (!permitted) {
    // Instance is still unset here, so the cached events stay in the cache.
    DestroySelf();
    return;
  }
  // Must precede SendCache: with Instance null the replayed events would go back into the cache.
  // StartApp also comes before the replay, because the Android bridge has no class handle until
  // then. SyncHost runs before DebugMode is read so that the host's setting counts, and the
  // bridge's flag is set in time for the replayed events to write their debug lines.
  Instance = this;
  NativeBridge::StartApp();
  SyncHost();
  if (DebugMode) NativeBridge::SetDebugMode(true);
  SendCache();
  if (isGenerateEvent) GenerateEventsStart();
}

void EventManager::SendCache() {
  // Take empties the cache and hands over a separate list, so the loop does not depend on what the
  // cache holds meanwhile.
  for (const auto& record : Cache().Take()) {
    // A mark other than empty or "start" counts as an end. Records a "start", b unmarked with
    // data, a "stop" become LogTimedEvent(a), LogEvent(b, data), EndTimedEvent(a).
    if (!record.timed.empty() && record.timed != "start") {
      EndTimedEvent(record.name);
    } else if (!record.timed.empty()) {
      if (record.data)
        LogTimedEvent(record.name, record.data);
      else
        LogTimedEvent(record.name);
    } else if (record.data) {
      LogEvent(record.name, record.data);
    } else {
      LogEvent(record.name);
    }
  }
  // Sent after the events. The stored set is not cleared, so a component that starts up later
  // sends it again.
  if (!CustoData().empty()) SetCustomData(CustoData());
}

void EventManager::DestroySelf() {
  // Makes Update and OnApplicationPause do nothing should the engine still call them before the
  // node is gone.
  destroying_ = true;
  engine::Node::Destroy(&node());
}

// Copies one way in every frame, so a local change to these three settings is overwritten while
// customCodeEnable is set. Once it is cleared, the last copied values remain.
void EventManager::SyncHost() {
  if (!customCodeEnable) return;
  DebugMenu = ccDebugMenu;
  DebugMode = ccDebugMode;
  HandleController = ccHandleController;
}

void EventManager::Update() {
  if (destroying_) return;
  SyncHost();
  CheckScene();
  CheckTimeScale();
}

void EventManager::CheckScene() {
  const std::string scene = engine::SceneManager::ActiveSceneName();
  // Scenes are told apart by name only, so reloading the same scene reports nothing. currentLevel
  // starts empty, which makes the first named scene count as new.
  if (scene == currentLevel) return;
  // Stored before reporting, so handlers already see the new scene name.
  currentLevel = scene;
  StartScene(engine::SceneManager::ActiveSceneIndex(), scene);
  NewSceneEvent.Raise();
}

// A time scale of 0 is a pause. Starting from 1, the frames 0, 0, 0.5 raise PauseEvent, nothing,
// then ResumeEvent; a change from 1 to 2 is stored without an event. Nothing here goes to the
// bridge.
void EventManager::CheckTimeScale() {
  const auto timeScale = static_cast<float>(engine::Time::timeScale);
  if (timeScale != 0) {
    const bool wasPaused = currentTimescale == 0;
    currentTimescale = timeScale;
    if (wasPaused) ResumeEvent.Raise();
  } else if (currentTimescale != 0) {
    // Raised when the pause begins, not on every frame it lasts.
    currentTimescale = 0;
    PauseEvent.Raise();
  }
}

// The application's own pause, separate from the time-scale pause above: it is passed to the
// bridge but raises neither PauseEvent nor ResumeEvent. Both log lines are written whatever the
// debug flags say.
void EventManager::OnApplicationPause(bool paused) {
  if (destroying_) return;
  if (paused) {
    Logger().Log("Pause");
    NativeBridge::PauseApp();
  } else {
    Logger().Log("Resume");
    NativeBridge::ResumeApp();
  }
}

void EventManager::OnGUI() {
  if (!customCodeEnable && DebugMenu) DrawDebugMenu();
}

// One menu, built on first use and shared by all components, so its state outlasts the component
// that drew it.
framework::Menu& EventManager::DebugMenuModel() {
  static const std::unique_ptr<framework::Menu> menu = BuildOmnistatMenu();
  return *menu;
}

void EventManager::DrawDebugMenu() { DebugMenuModel().Show(); }

void EventManager::CloseDebugMenu() {
  // While the host manages the settings, the next SyncHost copies ccDebugMenu over this value.
  DebugMenu = false;
  DebugMenuModel().Reset();
}

void EventManager::GenerateEventsStart() {
  // Also set here because the generator can be started by a direct call, not just from StartUp.
  isGenerateEvent = true;
  // A second start replaces the running generator instead of adding another.
  CancelInvoke();
  InvokeRepeating([this] { RandomGenerate(); }, kGeneratorFirstWait, kGeneratorInterval);
}

void EventManager::GenerateEventsStop() {
  isGenerateEvent = false;
  CancelInvoke();
}

void EventManager::RandomGenerate() {
  // Both bounds are inclusive, hence the minus one: 18 names give indices 0 to 17. The list must
  // not be empty, or the unsigned bound would wrap.
  std::uniform_int_distribution<std::size_t> pick(0, generatedEventNames.size() - 1);
  GenerateEvent(generatedEventNames[pick(Random())]);
}

void EventManager::GenerateEvent(const std::string& name) {
  // Keys must match generatedEventNames. The entries call the public operations, so test events
  // take the same path to the native services as real ones.
  static const std::map<std::string, std::function<void()>> events{
      {"StartScene", [] { StartScene(404, "TestScene"); }},
      {"ButtonClick", [] { ButtonClick("TestClick"); }},
      {"LootAppend", [] { LootAppend("TestLoot", 777); }},
      {"LootConsume", [] { LootConsume("TestLoot", 666, "waste_of_money"); }},
      {"StartLevel", [] { StartLevel("TestLevel", "TestMode"); }},
      {"LevelWin", [] { LevelWin("TestLevel", "TestMode"); }},
      {"LevelLose", [] { LevelLose("TestLevel", "TestMode"); }},
      {"GameOver", [] { GameOver("TestMode"); }},
      {"InappShopButtonClick", [] { InappShopButtonClick(); }},
      {"InappItemButtonClick", [] { InappItemButtonClick("TestNameInApp", "TestInappID"); }},
      {"InappPurchaseCompleted", [] { InappPurchaseCompleted("TestInappID"); }},
      {"InappPurchaseFailed", [] { InappPurchaseFailed("TestInappID"); }},
      {"InappPurchaseCancelled", [] { InappPurchaseCancelled("TestInappID"); }},
      {"InappPurchaseRefunded", [] { InappPurchaseRefunded("TestInappID"); }},
      {"InappPurchaseRestored", [] { InappPurchaseRestored(true); }},
      {"LogEvent",
       [] {
         // The one test event on the custom path, so without a live component it is cached instead
         // of sent.
         LogEvent("LogEventName", EventData{{"key1", "value1"}, {"key2", "value2"}});
       }},
      {"ANlogRevenue", [] { ANlogRevenue("TestProductID", 1, 1); }},
      {"ANlogRevenueWithData",
       [] { ANlogRevenueWithData("TestProductID", 1, 1, "TestType", "TestReceipt", "TestData"); }},
  };
  // An unknown name is ignored silently.
  if (auto it = events.find(name); it != events.end()) it->second();
}

void EventManager::OnDestroy() {
  // A component that was refused at start-up must not clear the live one's pointer. Once the live
  // one is gone, custom and timed events are cached again until another component starts.
  if (Instance == this) Instance = nullptr;
}

}  // namespace Omnistat
