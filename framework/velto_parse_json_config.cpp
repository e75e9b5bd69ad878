/*
 * Reads two JSON files, checks them field by field into static stores and releases waiting
 * callbacks once both are good. Start launches one ReadFile routine per file; each obtains the
 * text from disk or by fetch, hands it to its parse function and, on success, calls EndInit. The
 * files may finish in either order, so EndInit acts only when both stores are marked loaded.
 * Parsing writes straight into the stores and sets _loaded last, which makes that flag the sole
 * sign that a store is complete. Failures go through Fail, which logs and asks to quit but
 * returns, so every check also returns on its own.
 */
#include "framework/velto_parse_json_config.h"

#include <exception>

#include "engine/core/device.h"
#include "engine/core/node.h"
#include "engine/core/paths.h"
#include "engine/core/regular_file.h"
#include "engine/core/single_instance.h"
#include "engine/json/json_value.h"
#include "engine/web/web_fetch.h"
#include "framework/init_callbacks.h"
#include "framework/text_number.h"

namespace framework {
namespace {

using engine::JsonValue;

// A function-local static is built on first use, so a callback can be registered even while other
// static objects are still being constructed.
InitCallbacks& Waiting() {
  static InitCallbacks waiting;
  return waiting;
}

// Elements are converted, not checked: no entry is rejected for its type, and an empty array gives
// an empty list.
std::vector<std::string> TextForms(const JsonValue& array) {
  std::vector<std::string> out;
  out.reserve(array.Size());
  for (const JsonValue& e : array.Elements()) out.push_back(e.ToText());
  return out;
}

// Judges the value by its text form instead of its JSON type. A missing member or text that
// ParseInt32 refuses gives nullopt, which callers turn into a default with value_or.
std::optional<std::int32_t> IntFrom(const JsonValue* v) { return v ? ParseInt32(v->ToText()) : std::nullopt; }

std::optional<float> FloatFrom(const JsonValue* v) { return v ? ParseFloat(v->ToText()) : std::nullopt; }

// Stricter than the number helpers: only a real JSON boolean counts, so the string "true" is
// treated like a missing key and the caller's default applies.
std::optional<bool> BoolFrom(const JsonValue* v) {
  return v && v->IsBool() ? std::optional<bool>(v->AsBool()) : std::nullopt;
}

// One required text field: missing or of another type, then empty, then (with a list) not in
// it, each failing with its message. `field` is the messages' common start, for example
// "velto_builds.txt: build_params: bundle".
std::optional<std::string> RequiredText(const JsonValue& parent, std::string_view key, const std::string& field,
                                        const std::vector<std::string>* accepted = nullptr) {
  const JsonValue* v = parent.Find(key);
  // The comma operator logs first and then yields nullopt as the returned value. Each check
  // returns at once, so one bad field produces one message.
  if (!v || !v->IsString()) return VeltoParseJsonConfig::Fail(field + " field parsing failed!"), std::nullopt;
  std::string text = v->AsString();
  if (text.empty()) return VeltoParseJsonConfig::Fail(field + " field is empty!"), std::nullopt;
  // The list is given only for fields with a fixed vocabulary; without it any text that is not
  // empty passes.
  if (accepted && !VeltoParseJsonConfig::IsValid(text, *accepted))
    return VeltoParseJsonConfig::Fail(field + " field has invalid value!"), std::nullopt;
  return text;
}

}  // namespace

VeltoParseJsonConfig* VeltoParseJsonConfig::instance = nullptr;
bool VeltoParseJsonConfig::isInit = false;
// The parse functions fill these stores in place, so after a failed parse they can hold a mix of
// new values and defaults. GetVeltoBuildParams and GetVeltoProjectInfo test _loaded for that
// reason.
VeltoBuildParams VeltoParseJsonConfig::VeltoBuildParamsInside;
VeltoProjectInfoStore VeltoParseJsonConfig::VeltoProjectInfoInside;

// The accepted spellings for the fields below are compared exactly, including case: "Left" is
// refused. A value missing from its list makes the application quit, so a new one must be added
// here before a configuration file uses it.
const std::vector<std::string> VeltoParseJsonConfig::bannerPositionX = {"left", "center", "right"};
const std::vector<std::string> VeltoParseJsonConfig::bannerPositionY = {"top", "center", "bottom"};
const std::vector<std::string> VeltoParseJsonConfig::buildTypes = {"release", "test", "screenshot"};
const std::vector<std::string> VeltoParseJsonConfig::bannerMethods = {"none", "file", "check", "mapp",
                                                                      "xml",  "del",  "script"};
const std::vector<std::string> VeltoParseJsonConfig::orientations = {"ll", "lr", "p", "pud", "ar"};

VeltoLogger& VeltoParseJsonConfig::Logger() {
  static VeltoLogger logger("VeltoConfigParser: ");
  return logger;
}

// Control comes back to the caller after the quit request, so a caller must still leave its own
// path; carrying on would parse past a failed check.
void VeltoParseJsonConfig::Fail(const std::string& message) {
  Logger().LogError(message);
  engine::Device::Quit(kConfigurationExitStatus);
}

void VeltoParseJsonConfig::isParseEnd(std::function<void()> callback, const engine::Component* owner) {
  Waiting().RunOrAdd(isInit, std::move(callback), owner);
}

void VeltoParseJsonConfig::EnsureInstance() {
  // The pointer is set by the component's own Awake through ClaimSingleInstance, not here.
  if (instance) return;
  engine::Node& node = engine::Node::Create(kNodeName);
  node.AddComponent<VeltoParseJsonConfig>();
}

std::optional<VeltoBuildParams> VeltoParseJsonConfig::GetVeltoBuildParams() {
  if (!VeltoBuildParamsInside._loaded) return std::nullopt;
  return VeltoBuildParamsInside;
}

std::optional<VeltoProjectInfo> VeltoParseJsonConfig::GetVeltoProjectInfo() {
  if (!VeltoProjectInfoInside._loaded) return std::nullopt;
  // The cast copies only the base part of the store, which leaves the three app ids behind.
  return static_cast<const VeltoProjectInfo&>(VeltoProjectInfoInside);
}

bool VeltoParseJsonConfig::IsValid(std::string_view element, const std::vector<std::string>& list) {
  for (const std::string& accepted : list)
    if (accepted == element) return true;
  return false;
}

bool VeltoParseJsonConfig::parseBuildParams(std::string_view text) {
  auto& store = VeltoBuildParamsInside;
  JsonValue root;
  if (!JsonValue::Parse(text, root) || !root.IsObject()) return Fail("velto_builds.txt parsing failed!"), false;
  const JsonValue& list = root["build_params"];
  // Only the first element of build_params is used; further ones are ignored, and an empty array
  // fails like a missing one.
  if (!list.IsArray() || list.Size() == 0 || !list[0].IsObject())
    return Fail("velto_builds.txt: build_params field parsing failed!"), false;
  const JsonValue& params = list[0];
  const std::string field = "velto_builds.txt: build_params: ";

  // Pairs each key with the member it fills, so one loop applies the same rules to all three. An
  // empty innerID logs "velto_builds.txt: build_params: innerID field is empty!", by which time
  // bundle has already been written.
  for (auto [key, target] : {std::pair{"bundle", &store.bundle}, std::pair{"innerID", &store.innerID},
                             std::pair{"platform", &store.platform}}) {
    auto value = RequiredText(params, key, field + key);
    if (!value) return false;
    *target = std::move(*value);
  }
  const JsonValue& language = params["language"];
  // Only the type is tested, so an empty language list is accepted.
  if (!language.IsArray()) return Fail(field + "language field parsing failed!"), false;
  store.language = TextForms(language);
  auto payment = RequiredText(params, "payment", field + "payment");
  if (!payment) return false;
  store.payment = std::move(*payment);
  // A build file without a boolean "has_banner" builds without a banner.
  store.hasBanner = BoolFrom(params.Find("has_banner")).value_or(false);
  auto buildType = RequiredText(params, "build_type", field + "build_type", &buildTypes);
  if (!buildType) return false;
  store.build_type = std::move(*buildType);
  // Set last, after every required field has passed: EndInit and the getters take this flag as
  // proof that the whole store is valid.
  store._loaded = true;
  return true;
}

// Required fields come from the project_info object and stop the parse at the first failure. The
// optional ones are read afterwards from the root, where a bad value only brings back its default.
bool VeltoParseJsonConfig::parseProjectInfo(std::string_view text) {
  auto& store = VeltoProjectInfoInside;
  JsonValue root;
  if (!JsonValue::Parse(text, root) || !root.IsObject()) return Fail("velto_project.txt field parsing failed!"), false;
  const JsonValue& info = root["project_info"];
  if (!info.IsObject()) return Fail("velto_project.txt: project_info field parsing failed!"), false;
  const std::string field = "velto_project.txt: project_info: ";

  const JsonValue& languages = info["available_languages"];
  if (!languages.IsArray()) return Fail(field + "available_languages field parsing failed!"), false;
  store.availableLanguages = TextForms(languages);

  // Optional, unlike its neighbours: without an array the tiers stay as they were. The clear keeps
  // a second parse from appending to the tiers of the first.
  if (const JsonValue& tiers = info["quality_settings"]; tiers.IsArray()) {
    store.customQualitySettings.clear();
    for (const JsonValue& tier : tiers.Elements()) {
      // Members of an element that is not an object read as missing: a tier of zeros.
      store.customQualitySettings.push_back({IntFrom(tier.Find("ram")).value_or(0),
                                             IntFrom(tier.Find("quality_level")).value_or(0),
                                             IntFrom(tier.Find("master_texture_limit")).value_or(0)});
    }
  }

  auto method = RequiredText(info, "banner_method", field + "banner_method", &bannerMethods);
  if (!method) return false;
  store.bannerMethod = std::move(*method);

  const JsonValue& position = info["banner_position"];
  if (!position.IsObject()) return Fail(field + "banner_position field parsing failed!"), false;
  auto x = RequiredText(position, "x", field + "banner_position: x", &bannerPositionX);
  if (!x) return false;
  auto y = RequiredText(position, "y", field + "banner_position: y", &bannerPositionY);
  if (!y) return false;
  // Stored only once both coordinates have passed, so the position never mixes a new x with an old
  // y.
  store.bannerPosition = {std::move(*x), std::move(*y)};

  auto orientation = RequiredText(info, "orientation", field + "orientation", &orientations);
  if (!orientation) return false;
  store.orientation = std::move(*orientation);

  const JsonValue& resolutions = info["resolutions"];
  if (!resolutions.IsArray()) return Fail(field + "resolutions field parsing failed!"), false;
  store.resolutions = TextForms(resolutions);

  // The optional keys sit in the root object; each falls back to its default on its own.
  store.disableAutoInterstitial = BoolFrom(root.Find("disable_auto_interstitial")).value_or(false);
  store.crossAd = BoolFrom(root.Find("cross_ad")).value_or(false);
  store.app_id = IntFrom(root.Find("app_id")).value_or(0);
  store.balancer_app_id = IntFrom(root.Find("balancer_app_id")).value_or(0);
  store.offers_app_id = IntFrom(root.Find("offers_app_id")).value_or(0);
  // The one boolean here that defaults to true: a missing or wrongly typed value leaves it on.
  store.advertisingAtTheStart = BoolFrom(root.Find("advertising_at_the_start")).value_or(true);
  store.startScreenOpacity = FloatFrom(root.Find("start_screen_opacity")).value_or(0.95f);
  const JsonValue* console = root.Find("enable_veltologger_console");
  // Only a JSON string counts. A bare boolean true gives nullopt, while the string "false" is kept
  // as a value.
  store.enableVeltoLoggerConsole =
      console && console->IsString() ? std::optional<std::string>(console->AsString()) : std::nullopt;
  const auto debug = BoolFrom(root.Find("custom_code_debug"));
  // Three outcomes in one string: true gives "True", false gives "False", and a missing or
  // non-boolean value gives empty text, so "not set" stays distinct from "off".
  store.customCodeDebug = debug ? (*debug ? "True" : "False") : "";
  const JsonValue& debugModes = root["debug_mode_for_plugins"];
  store.debugModeForPlugins = debugModes.IsArray() ? TextForms(debugModes) : std::vector<std::string>{};
  store.interstitialDelay = IntFrom(root.Find("interstitial_delay")).value_or(60);
  // A new list is allocated instead of editing the old one, so copies of the project info handed
  // out earlier keep the list they already share.
  if (const JsonValue& scenes = root["auto_interstitial_scenes"]; scenes.IsArray())
    store.autoInterstitialScenes = std::make_shared<std::vector<std::string>>(TextForms(scenes));
  store.eventConsole = BoolFrom(root.Find("event-console")).value_or(false);
  store.enableAssetBundles = BoolFrom(root.Find("enable_asset_bundles")).value_or(false);
  store.assetBundlesNextScene = root["asset_bundles_next_scene"].AsString();
  store._loaded = true;
  return true;
}

// Assigning empty values also lowers both _loaded flags, so the getters return nothing again.
// Callbacks still waiting are dropped without being run.
void VeltoParseJsonConfig::ResetState() {
  instance = nullptr;
  isInit = false;
  VeltoBuildParamsInside = {};
  VeltoProjectInfoInside = {};
  Waiting().Clear();
}

void VeltoParseJsonConfig::Awake() {
  if (!engine::ClaimSingleInstance(*this, instance)) return;
}

void VeltoParseJsonConfig::Start() {
  // A duplicate that lost the claim in Awake can still reach Start; without this test both files
  // would be read and parsed a second time.
  if (instance != this) return;
  StartCoroutine(ReadFile(kBuildsFile, &parseBuildParams));
  StartCoroutine(ReadFile(kProjectFile, &parseProjectInfo));
}

void VeltoParseJsonConfig::OnDestroy() {
  if (instance == this) instance = nullptr;
}

// The file name is taken by value because the routine can suspend at the fetch, after the caller's
// argument is gone. The parse function is a plain pointer to a static member, so nothing else has
// to be kept alive for it.
engine::Routine VeltoParseJsonConfig::ReadFile(std::string fileName, bool (*parse)(std::string_view)) {
  const std::string path = engine::Paths::DataPath() + "/" + fileName;
  std::string text;
  // Some platforms give the data folder as an address instead of a directory; ordinary file calls
  // cannot open that, so it goes through the fetch.
  if (path.find("://") != std::string::npos) {
    engine::HttpRequest request;
    request.url = path;
    request.maxBodyBytes = kMaxFileBytes;
    engine::WebFetch fetch(request);
    co_await fetch;
    // A failed fetch is a read error: its body (an error page, nothing) is no configuration.
    if (!fetch.error().empty()) {
      Fail("File reading error! Message: " + fetch.error());
      co_return;
    }
    text = fetch.text();
  } else {
    std::string error;
    bool read = false;
    // Read can fail by returning false with a message or by throwing; both end in the same error
    // text and a single Fail below.
    try {
      read = engine::RegularFile::Read(path, kMaxFileBytes, text, error);
    } catch (const std::exception& e) {
      error = "cannot read " + path + ": " + e.what();
    }
    if (!read) {
      Fail("File reading error! Message: " + error);
      co_return;
    }
  }
  bool parsed = false;
  // An exception from the parser leaves parsed false, so the file counts as failed and EndInit is
  // not reached.
  try {
    parsed = parse(text);
  } catch (const std::exception& e) {
    Fail("File reading error! Message: " + fileName + ": " + e.what());
  }
  // Outside the try block on purpose of scope: EndInit may run the waiting callbacks, and an
  // exception from one of them must not be reported as a file reading error.
  if (parsed) EndInit();
}

void VeltoParseJsonConfig::EndInit() {
  // Called after each successful file. If the builds file finishes first, the project store is not
  // loaded yet and this returns; the second file's call gets through. The isInit test keeps the
  // callbacks from running twice.
  if (isInit || !VeltoBuildParamsInside._loaded || !VeltoProjectInfoInside._loaded) return;
  // Raised before the callbacks run, so one that calls isParseEnd again is served at once instead
  // of being added to the list being worked through.
  isInit = true;
  Waiting().RunAll();
}

}  // namespace framework
