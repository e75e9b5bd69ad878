#include "framework/custom_resources_manager.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "engine/core/node.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/single_instance.h"
#include "engine/gui/gui.h"
#include "engine/native/native_messages.h"
#include "engine/ui/modal_windows.h"
#include "framework/auto_interstitial_scene.h"
#include "framework/init_callbacks.h"
#include "framework/velto_logger_console.h"
#include "framework/velto_parse_json_config.h"

namespace framework {
namespace {

InitCallbacks& EndInit() {
  // A function-local static is built on first use, so callbacks can be queued before a host
  // exists.
  static InitCallbacks waiting;
  return waiting;
}

// The plugins the host knows: marker, the switch that allows it, the node it gets, its report line.
struct Marker {
  std::string_view marker;
  // A pointer to member, so the constant table can name a switch whose value is read later from
  // the host at hand.
  bool HostSettings::*allowedBy;
  const char* nodeName;
  const char* reportLine;
};
// A resource name missing from this table is skipped by MakeItems, even when its plugin is
// registered.
constexpr Marker kMarkers[] = {
    {PluginMarkers::kVeltoEvents, &HostSettings::enableVeltoEvents, "VeltoEvents", "    Velto Events\n"},
    {PluginMarkers::kCustomQualitySetup, &HostSettings::enableCustomQualitySetup, "CustomQualitySetup",
     "    Custom Quality Setup\n"},
    {PluginMarkers::kOmnistat, &HostSettings::enableOmnistat, "Omnistat", "    Omnistat\n"},
    {PluginMarkers::kVeltoLoggerConsole, &HostSettings::enableVeltoLogger, "VeltoLogger", "    Velto Logger\n"},
};

const Marker* FindMarker(std::string_view name) {
  for (const Marker& m : kMarkers)
    if (m.marker == name) return &m;
  return nullptr;
}

// Every registered plugin's hooks, in registration order.
template <typename F>
void EachPlugin(F&& f) {
  for (const std::string& marker : PluginRegistry::Markers())
    if (const PluginHooks* hooks = PluginRegistry::Find(marker)) f(*hooks);
}

std::string Lower(std::string text) {
  // The unsigned char parameter matters: tolower is undefined for negative char values other than
  // EOF.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

CustomResourcesManager* CustomResourcesManager::Instance = nullptr;
bool CustomResourcesManager::isInit = false;

void CustomResourcesManager::isInitPlugin(std::function<void()> callback, const engine::Component* owner) {
  EndInit().RunOrAdd(isInit, std::move(callback), owner);
}

void CustomResourcesManager::ResetState() {
  Instance = nullptr;
  isInit = false;
  EndInit().Clear();
}

void CustomResourcesManager::Awake() {
  if (!engine::ClaimSingleInstance(*this, Instance)) return;
  engine::NativeMessages::Register(*this, "OnApplicationInactive",
                                   [this](const std::string&) { OnApplicationInactive(); });

  VeltoParseJsonConfig::EnsureInstance();
  VeltoParseJsonConfig::isParseEnd([this] { LoadPlugin(); }, this);
  pluginsNames += "    Velto Configs Parser\n";
  EachPlugin([](const PluginHooks& h) {
    if (h.markHostManaged) h.markHostManaged();
  });
  PushSettings();
}

void CustomResourcesManager::OnDestroy() {
  if (Instance != this) return;
  Instance = nullptr;
  engine::NativeMessages::Unregister(*this);
}

void CustomResourcesManager::Update() {
  if (Instance != this) return;
  PushSettings();
  // Lines logged on worker threads reach the console's lists even while no console exists.
  VeltoLoggerConsole::DrainQueued();
}

void CustomResourcesManager::PushSettings() const {
  EachPlugin([this](const PluginHooks& h) {
    if (h.pushSettings) h.pushSettings(*this);
  });
}

void CustomResourcesManager::ApplyConfiguration() {
  const auto& project = VeltoParseJsonConfig::VeltoProjectInfoInside;
  // These four values are overwritten by the configuration in either direction. The logger and
  // asset bundle switches below can only be turned on by it, and an empty text leaves its setting
  // alone.
  veltoEventsAutoInterstitial = !project.disableAutoInterstitial;
  veltoEventsCrossAd = project.crossAd;
  veltoEventsAdAtStart = project.advertisingAtTheStart;
  veltoEventsStartScreenOpacity = project.startScreenOpacity;
  if (project.enableVeltoLoggerConsole) enableLogConsole = true;
  // The comparison is exact: "True" turns the menu on, while any other non-empty text, "true"
  // included, turns it off.
  if (!project.customCodeDebug.empty()) debugMenu = project.customCodeDebug == "True";
  if (project.enableAssetBundles) enableAssetBundles = true;
  if (!project.assetBundlesNextScene.empty()) assetBundlesNextSceneName = project.assetBundlesNextScene;

  struct Switch {
    const char* name;
    bool HostSettings::*value;
  };
  constexpr Switch debugSwitches[] = {{"omnistatDebugMode", &HostSettings::omnistatDebugMode},
                                      {"veltoEventsDebugMode", &HostSettings::veltoEventsDebugMode}};
  for (const std::string& entry : project.debugModeForPlugins) {
    // An entry matches when it is the end of a switch's name before "DebugMode", in any letter
    // case: "VeltoEvents" becomes "veltoeventsdebugmode", and "events" would match the same
    // switch. The first match ends the search, so one entry sets at most one switch.
    const std::string wanted = Lower(entry) + "debugmode";
    for (const Switch& s : debugSwitches) {
      if (Lower(s.name).find(wanted) != std::string::npos) {
        this->*s.value = true;
        break;
      }
    }
  }

  // Without configured scenes the pointer stays untouched, because a null list and an empty one
  // mean different things.
  if (veltoEventsAutoInterstitial && project.autoInterstitialScenes)
    veltoEventsAutoInterstitialScenes = AutoInterstitialScene::UpdateList(veltoEventsAutoInterstitialScenes, false);
}

void CustomResourcesManager::LoadPlugin() {
  // Further calls do nothing while a load is under way, which includes the delay before StartAfter
  // reaches StartApp.
  if (isLoading) return;
  isLoading = true;
  ApplyConfiguration();
  // The plugins created next read the configured values when they wake.
  PushSettings();

  classes.clear();
  for (const engine::ResourceEntry& e : engine::Resources::List("CustomCode")) classes.push_back(e.name);
  const auto console = std::find(classes.begin(), classes.end(), PluginMarkers::kVeltoLoggerConsole);
  // Moves the console to the end and keeps the order of the rest: A, console, B becomes A, B,
  // console.
  if (console != classes.end()) std::rotate(console, console + 1, classes.end());

  MakeItems();

  if (isLoadScript) return;
  isLoadScript = true;
  const auto build = VeltoParseJsonConfig::GetVeltoBuildParams();
  // Only a test build with the event console on takes the delayed start; a build without
  // parameters starts at once.
  if (VeltoParseJsonConfig::VeltoProjectInfoInside.eventConsole && build && build->build_type == "test") {
    StartCoroutine(StartAfter(0.2));
    return;
  }
  StartApp();
  isLoading = false;
}

engine::Routine CustomResourcesManager::StartAfter(double unscaledSeconds) {
  // Unscaled: a time scale of 0 must not keep the app in the bootstrap scene.
  co_await engine::RealSeconds(unscaledSeconds);
  StartApp();
  isLoading = false;
}

// Catches whatever a factory throws, so one failing plugin does not stop the others or the start
// of the app. A plugin without a create hook counts as created.
bool CustomResourcesManager::CreatePlugin(std::string_view marker, const PluginHooks& hooks, engine::Node& node) {
  try {
    if (hooks.create) hooks.create(node);
    return true;
  } catch (const std::exception& e) {
    logger_.LogException(e);
  } catch (...) {
    logger_.LogException(std::string(marker) + " failed to start");
  }
  return false;
}

void CustomResourcesManager::MakeItems() {
  // This plugin has no entry in the marker table: it depends only on its switch and lives on the
  // host's own node, so a failure has no separate node to destroy.
  if (enableAssetBundles) {
    if (const PluginHooks* hooks = PluginRegistry::Find(PluginMarkers::kAssetBundles))
      CreatePlugin(PluginMarkers::kAssetBundles, *hooks, node());
    else
      logger_.LogWarning("enableAssetBundles is on, but this build has no packaged-content downloader");
  }
  for (const std::string& name : classes) {
    const Marker* marker = FindMarker(name);
    // The switches are read here, so ApplyConfiguration must have run before.
    if (!marker || !(this->*(marker->allowedBy))) continue;
    const PluginHooks* hooks = PluginRegistry::Find(marker->marker);
    if (!hooks) {
      logger_.LogWarning(name + " is switched on, but this build does not contain it: skipped");
      continue;
    }
    engine::Node& pluginNode = engine::Node::Create(marker->nodeName);
    // The report names a plugin only after its creation succeeded; otherwise its new node is
    // removed again.
    if (CreatePlugin(marker->marker, *hooks, pluginNode))
      pluginsNames += marker->reportLine;
    else
      engine::Node::Destroy(&pluginNode);
  }
  // Each report line ends in a newline, and this drops the last one.
  if (!pluginsNames.empty()) pluginsNames.pop_back();
  logger_.Log("Starts with plugins:\n" + pluginsNames);
}

void CustomResourcesManager::StartApp() {
  // With asset bundles on and a next scene named, the host does not change the scene itself.
  if (shouldLoadNextScene && (!enableAssetBundles || assetBundlesNextSceneName.empty())) {
    try {
      // Scene 1 is opened only from the bootstrap scene, so a run begun in another scene stays
      // there.
      if (engine::SceneManager::ActiveSceneName() == customCodeSceneName) engine::SceneManager::LoadScene(1);
    } catch (const std::exception&) {
      // The bootstrap scene stays.
    }
  }
  // Set before the callbacks run, so one that asks isInit or calls isInitPlugin already finds the
  // start-up finished. The hostStarted hooks follow after the waiting callbacks.
  isInit = true;
  EndInit().RunAll();
  EachPlugin([](const PluginHooks& h) {
    if (h.hostStarted) h.hostStarted();
  });
}

void CustomResourcesManager::OnApplicationInactive() {
  if (const PluginHooks* events = PluginRegistry::Find(PluginMarkers::kVeltoEvents);
      events && events->onApplicationInactive)
    events->onApplicationInactive();
}

// Gives null for the main state, a switched-off or unregistered plugin and one without a menu
// label; both the main menu and OnGUI rely on this to decide what to draw.
const PluginHooks* CustomResourcesManager::MenuPlugin(DebugMenuState state) const {
  const bool omnistat = state == DebugMenuState::Omnistat;
  if (!omnistat && state != DebugMenuState::VeltoEvents) return nullptr;
  if (!(omnistat ? enableOmnistat : enableVeltoEvents)) return nullptr;
  const PluginHooks* hooks = PluginRegistry::Find(omnistat ? PluginMarkers::kOmnistat : PluginMarkers::kVeltoEvents);
  return hooks && !hooks->debugMenuLabel.empty() ? hooks : nullptr;
}

void CustomResourcesManager::DrawMainMenu(const MenuLayout& layout) {
  // Drawing the main menu turns both debug modes on; the plugins get the values with the next
  // settings push.
  omnistatDebugMode = true;
  veltoEventsDebugMode = true;
  engine::GuiStyle heading;
  heading.fontSize = layout.HeadingFontSize();
  heading.alignment = engine::GuiAlign::UpperLeft;
  engine::Gui::Box(MenuRect, "Custom Code Debug Menu\nPlugin: Custom Code\nCurrent Position: Plugins", heading);

  bool any = false;
  int slot = 0;
  for (DebugMenuState state : {DebugMenuState::Omnistat, DebugMenuState::VeltoEvents}) {
    const engine::Rect cell{MenuRect.x + static_cast<float>(dx * slot), MenuRect.y + static_cast<float>(dy),
                            static_cast<float>(dx), static_cast<float>(dy)};
    // The slot advances even for a plugin that is not drawn, so positions stay fixed: with dx 100
    // the second button sits 100 right of the menu's edge, whether or not the first is there.
    ++slot;
    const PluginHooks* hooks = MenuPlugin(state);
    if (!hooks) continue;
    any = true;
    if (engine::Gui::Button(cell, hooks->debugMenuLabel)) {
      debugMenuState = state;
      if (hooks->setDebugMenu) hooks->setDebugMenu(true);
    }
  }
  if (!any) {
    engine::GuiStyle label = heading;
    label.alignment = engine::GuiAlign::UpperCenter;
    engine::Gui::Label({MenuRect.x, static_cast<float>(2 * dy), MenuRect.width, static_cast<float>(4 * dy)},
                       "No compatible plugins enabled", label);
  }
}

void CustomResourcesManager::OnGUI() {
  if (Instance != this || !debugMenu) return;
  // A window that waits for an answer (an advert and its close button, the consent) comes first.
  if (engine::ModalWindows::AnyOpen()) return;
  const MenuLayout layout = MenuLayout::ForScreen();
  dx = layout.dx;
  dy = layout.dy;
  MenuRect = layout.MenuRect;
  if (debugMenuState == DebugMenuState::Main) {
    DrawMainMenu(layout);
    return;
  }
  const PluginHooks* hooks = MenuPlugin(debugMenuState);
  if (hooks && hooks->drawDebugMenu) hooks->drawDebugMenu();
  if (!hooks || engine::Gui::Button(layout.ExitCell(), "Exit")) {
    if (hooks && hooks->closeDebugMenu) hooks->closeDebugMenu();
    // Cleared too, or the next settings push would open the menu again.
    if (hooks && hooks->setDebugMenu) hooks->setDebugMenu(false);
    debugMenuState = DebugMenuState::Main;
  }
}

}  // namespace framework
