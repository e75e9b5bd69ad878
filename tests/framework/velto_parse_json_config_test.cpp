/*
 * Feeds configuration files, on disk or over HTTP, to the reader component in a small world and
 * checks the outcome. A good pair of files fills two static stores and sets the init flag; a bad
 * required part logs one error and asks the engine to quit with the configuration exit status,
 * while a bad optional value falls back to a default. Tests start from the shipped JSON, change
 * one piece, step the world and inspect the stores. Because stores, flag and instance are static,
 * they are reset around each test and before each case in a loop.
 */
#include "framework/velto_parse_json_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "config_test_support.h"
#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/web/local_server.h"
#include "engine/web/web_system.h"
#include "support/hostile_server.h"

namespace {

using engine::JsonValue;
using framework::VeltoParseJsonConfig;
using framework_test::DataFolder;
using framework_test::LogLines;
using framework_test::ShippedJson;

// What one read led to, copied out so that it can be checked after the world that produced it is
// gone.
struct Outcome {
  bool quit = false;
  int status = 0;
  std::vector<std::string> errors;
  bool isInit = false;
};

class ConfigTest : public ::testing::Test {
 protected:
  // The parser's state is static, so a loaded store or set flag from one test would otherwise be
  // taken for the next one's result.
  void SetUp() override { VeltoParseJsonConfig::ResetState(); }
  void TearDown() override { VeltoParseJsonConfig::ResetState(); }

  // Reads the data folder's files through a reader in a one-scene world.
  Outcome Read(int frames = 2) {
    // Created before the world, so that lines logged while the scene loads are collected too.
    LogLines log;
    testing_support::World world;
    world.Load([] { VeltoParseJsonConfig::EnsureInstance(); });
    world.Step(frames);
    // Evaluated before the world is destroyed at the end of the function, so asking the engine
    // here is still valid. The stores are static and remain readable afterwards.
    return {world.engine().QuitRequested(), world.engine().ExitStatus(), log.errors, VeltoParseJsonConfig::isInit};
  }
  // Replaces both files in the data folder and then reads them. The static state is not reset
  // here, so a test that calls this repeatedly has to reset it before each call.
  Outcome ReadWith(const JsonValue& builds, const JsonValue& project) {
    data.Write("velto_builds.txt", builds);
    data.Write("velto_project.txt", project);
    return Read();
  }
  static std::string Tag(const std::string& message) { return "VeltoConfigParser: " + message; }

  DataFolder data;
  // Unchanged starting points. Tests copy them before editing, so a change made for one case does
  // not reach the next.
  JsonValue builds = ShippedJson("velto_builds.txt");
  JsonValue project = ShippedJson("velto_project.txt");
};

TEST_F(ConfigTest, TheShippedFilesParseIntoBothStoresAndHandOutCopies) {
  const Outcome out = Read();
  EXPECT_FALSE(out.quit);
  EXPECT_TRUE(out.errors.empty()) << out.errors.front();
  ASSERT_TRUE(out.isInit);
  const auto b = VeltoParseJsonConfig::GetVeltoBuildParams();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->platform, "linux");
  EXPECT_EQ(b->build_type, "release");
  EXPECT_FALSE(b->language.empty());
  EXPECT_TRUE(b->_loaded);
  const auto p = VeltoParseJsonConfig::GetVeltoProjectInfo();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->bannerPosition.x, "center");
  EXPECT_EQ(p->bannerPosition.y, "bottom");
  EXPECT_EQ(p->customQualitySettings.size(), 3u);
  EXPECT_EQ(p->customCodeDebug, "False");
  ASSERT_TRUE(p->autoInterstitialScenes);
  // The scene list is the store's own; every other list is a copy.
  EXPECT_EQ(p->autoInterstitialScenes, VeltoParseJsonConfig::VeltoProjectInfoInside.autoInterstitialScenes);
  // Clearing the copy's list must leave the store's list alone. The check above that the language
  // list is not empty gives this one its meaning.
  auto copy = VeltoParseJsonConfig::GetVeltoBuildParams();
  copy->language.clear();
  EXPECT_FALSE(VeltoParseJsonConfig::VeltoBuildParamsInside.language.empty());
}

// Each required field: what is done to it, and the message that stops the application.
struct RequiredCase {
  const char* file;  // "builds" or "project"
  const char* path;  // member path: "bundle" (in build_params[0]), "project_info/banner_method", "" for the root
  // Remove deletes the member, Empty sets it to an empty string, and Value sets it to the value
  // field, which the other two ignore.
  enum { Remove, Empty, Value } change;
  JsonValue value;
  const char* message;
};

// Finds the object that holds the member and puts the member's own name in key, because removing
// or setting a member is done on its parent. For "project_info/banner_position/x" the first pass
// moves to project_info and leaves "banner_position/x", the second moves to banner_position, and
// key becomes "x". The returned pointer leads into root, so root must stay alive while it is used.
JsonValue* MemberParent(JsonValue& root, const std::string& file, std::string& key, const std::string& path) {
  JsonValue* parent = &root;
  // Paths for the builds file start inside the first element of build_params, so "bundle" alone is
  // a full path. That array must not be empty.
  if (file == "builds") parent = &(*root.MutableMembers())["build_params"].MutableElements()->front();
  std::string rest = path;
  // The condition assigns slash before the body uses it, and the loop ends at the last path part,
  // which has no slash and is left over as the key.
  for (std::size_t slash; (slash = rest.find('/')) != std::string::npos; rest = rest.substr(slash + 1))
    parent = &(*parent->MutableMembers())[rest.substr(0, slash)];
  key = rest;
  return parent;
}

TEST_F(ConfigTest, AMissingEmptyOrInvalidRequiredFieldStopsTheAppWithItsMessage) {
  const std::string b = "velto_builds.txt: build_params: ";
  const std::string p = "velto_project.txt: project_info: ";
  // Up to three kinds of fault are told apart for a field: missing or of the wrong type, empty,
  // and not an accepted value. "Release" differs from the shipped "release" only in its first
  // letter and is refused, so the comparison respects case.
  const std::vector<RequiredCase> cases = {
      {"builds", "bundle", RequiredCase::Remove, {}, "bundle field parsing failed!"},
      {"builds", "bundle", RequiredCase::Empty, {}, "bundle field is empty!"},
      {"builds", "bundle", RequiredCase::Value, JsonValue(5), "bundle field parsing failed!"},
      {"builds", "innerID", RequiredCase::Remove, {}, "innerID field parsing failed!"},
      {"builds", "innerID", RequiredCase::Empty, {}, "innerID field is empty!"},
      {"builds", "platform", RequiredCase::Remove, {}, "platform field parsing failed!"},
      {"builds", "platform", RequiredCase::Empty, {}, "platform field is empty!"},
      {"builds", "language", RequiredCase::Value, JsonValue("en"), "language field parsing failed!"},
      {"builds", "payment", RequiredCase::Remove, {}, "payment field parsing failed!"},
      {"builds", "payment", RequiredCase::Empty, {}, "payment field is empty!"},
      {"builds", "build_type", RequiredCase::Remove, {}, "build_type field parsing failed!"},
      {"builds", "build_type", RequiredCase::Empty, {}, "build_type field is empty!"},
      {"builds", "build_type", RequiredCase::Value, JsonValue("Release"), "build_type field has invalid value!"},
      {"project",
       "project_info/available_languages",
       RequiredCase::Remove,
       {},
       "available_languages field parsing failed!"},
      {"project", "project_info/banner_method", RequiredCase::Remove, {}, "banner_method field parsing failed!"},
      {"project", "project_info/banner_method", RequiredCase::Empty, {}, "banner_method field is empty!"},
      {"project", "project_info/banner_method", RequiredCase::Value, JsonValue("web"),
       "banner_method field has invalid value!"},
      {"project", "project_info/banner_position", RequiredCase::Value, JsonValue::MakeArray(),
       "banner_position field parsing failed!"},
      {"project",
       "project_info/banner_position/x",
       RequiredCase::Remove,
       {},
       "banner_position: x field parsing failed!"},
      {"project", "project_info/banner_position/x", RequiredCase::Empty, {}, "banner_position: x field is empty!"},
      {"project", "project_info/banner_position/x", RequiredCase::Value, JsonValue("top"),
       "banner_position: x field has invalid value!"},
      {"project",
       "project_info/banner_position/y",
       RequiredCase::Remove,
       {},
       "banner_position: y field parsing failed!"},
      {"project", "project_info/banner_position/y", RequiredCase::Empty, {}, "banner_position: y field is empty!"},
      {"project", "project_info/banner_position/y", RequiredCase::Value, JsonValue("left"),
       "banner_position: y field has invalid value!"},
      {"project", "project_info/orientation", RequiredCase::Remove, {}, "orientation field parsing failed!"},
      {"project", "project_info/orientation", RequiredCase::Empty, {}, "orientation field is empty!"},
      {"project", "project_info/orientation", RequiredCase::Value, JsonValue("landscape"),
       "orientation field has invalid value!"},
      {"project", "project_info/resolutions", RequiredCase::Value, JsonValue::MakeObject(),
       "resolutions field parsing failed!"},
  };
  for (const RequiredCase& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.path + " " + c.message);
    VeltoParseJsonConfig::ResetState();
    // Fresh copies, so each case has exactly one damaged field and the expected message can come
    // only from that one.
    JsonValue bf = builds, pf = project;
    std::string key;
    JsonValue* parent = MemberParent(std::string(c.file) == "builds" ? bf : pf, c.file, key, c.path);
    if (c.change == RequiredCase::Remove) parent->Remove(key);
    if (c.change == RequiredCase::Empty) parent->Set(key, "");
    if (c.change == RequiredCase::Value) parent->Set(key, c.value);
    const Outcome out = ReadWith(bf, pf);
    EXPECT_TRUE(out.quit);
    EXPECT_EQ(out.status, VeltoParseJsonConfig::kConfigurationExitStatus);
    EXPECT_NE(out.status, 0);
    // Exactly one error: reading stops at the first bad field instead of going on to report
    // others.
    ASSERT_EQ(out.errors.size(), 1u);
    EXPECT_EQ(out.errors[0], Tag((std::string(c.file) == "builds" ? b : p) + c.message));
    EXPECT_FALSE(out.isInit);
    // Only the damaged file's store is checked. A fault in the project file says nothing against
    // the builds store, which may already be loaded.
    EXPECT_FALSE(std::string(c.file) == "builds" ? VeltoParseJsonConfig::VeltoBuildParamsInside._loaded
                                                 : VeltoParseJsonConfig::VeltoProjectInfoInside._loaded);
  }
}

TEST_F(ConfigTest, WholeFileShapesThatAreNotConfiguration) {
  struct Case {
    const char* file;
    std::string text;
    const char* message;
  };
  // These range from text that is not JSON at all to valid JSON of the wrong shape, such as an
  // array at the root or an empty build_params list. The wording differs between the two files, so
  // each message is spelled out whole.
  const std::vector<Case> cases = {
      {"velto_builds.txt", "[1, 2]", "velto_builds.txt parsing failed!"},
      {"velto_builds.txt", "{\"build_params\": ", "velto_builds.txt parsing failed!"},
      {"velto_builds.txt", "{\"build_params\": {\"bundle\": \"a\"}}",
       "velto_builds.txt: build_params field parsing failed!"},
      {"velto_builds.txt", "{\"build_params\": []}", "velto_builds.txt: build_params field parsing failed!"},
      {"velto_builds.txt", "{\"build_params\": [\"a\"]}", "velto_builds.txt: build_params field parsing failed!"},
      {"velto_project.txt", "", "velto_project.txt field parsing failed!"},
      {"velto_project.txt", "{\"project_info\": []}", "velto_project.txt: project_info field parsing failed!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    VeltoParseJsonConfig::ResetState();
    data.Write("velto_builds.txt", builds);
    data.Write("velto_project.txt", project);
    // Written last so that it replaces one of the two good files just written. The other stays
    // valid and adds no error of its own.
    data.Write(c.file, c.text);
    const Outcome out = Read();
    EXPECT_EQ(out.status, VeltoParseJsonConfig::kConfigurationExitStatus);
    ASSERT_EQ(out.errors.size(), 1u);
    EXPECT_EQ(out.errors[0], Tag(c.message));
  }
}

TEST_F(ConfigTest, AMissingFileIsAReadErrorThatStopsTheApp) {
  data.Remove("velto_project.txt");
  const Outcome out = Read();
  EXPECT_EQ(out.status, VeltoParseJsonConfig::kConfigurationExitStatus);
  ASSERT_EQ(out.errors.size(), 1u);
  // rfind with position 0 can match only at the start, so this tests for a prefix. The rest of the
  // message comes from the system and is checked separately.
  EXPECT_EQ(out.errors[0].rfind(Tag("File reading error! Message: "), 0), 0u) << out.errors[0];
  EXPECT_NE(out.errors[0].find("No such file"), std::string::npos) << out.errors[0];
  // The builds file was read and stored before the project file failed. A loaded store alone
  // therefore does not mean that configuration is complete; isInit does.
  EXPECT_TRUE(VeltoParseJsonConfig::VeltoBuildParamsInside._loaded);
  EXPECT_FALSE(out.isInit);
}

TEST_F(ConfigTest, OptionalProjectKeysFallBackToTheirDefaultsOneByOne) {
  // Every optional key missing: the defaults. project_info's own copy of a root key is not read.
  JsonValue bare = project;
  for (const char* key :
       {"disable_auto_interstitial", "cross_ad", "app_id", "balancer_app_id", "offers_app_id",
        "advertising_at_the_start", "start_screen_opacity", "enable_veltologger_console", "custom_code_debug",
        "debug_mode_for_plugins", "interstitial_delay", "auto_interstitial_scenes", "event-console"})
    bare.Remove(key);
  (*bare.MutableMembers())["project_info"].Set("disable_auto_interstitial", true);
  (*bare.MutableMembers())["project_info"].Remove("quality_settings");
  ASSERT_FALSE(ReadWith(builds, bare).quit);
  // A reference to the static store, not a copy, so it shows what the read above left there.
  const auto& s = VeltoParseJsonConfig::VeltoProjectInfoInside;
  EXPECT_FALSE(s.disableAutoInterstitial);
  EXPECT_FALSE(s.crossAd);
  EXPECT_EQ(s.app_id, 0);
  EXPECT_TRUE(s.advertisingAtTheStart);
  EXPECT_FLOAT_EQ(s.startScreenOpacity, 0.95f);
  // An absent value stays unset here, which differs from customCodeDebug below, where absence
  // gives an empty string.
  EXPECT_FALSE(s.enableVeltoLoggerConsole);
  EXPECT_EQ(s.customCodeDebug, "");
  EXPECT_TRUE(s.debugModeForPlugins.empty());
  EXPECT_EQ(s.interstitialDelay, 60);
  EXPECT_FALSE(s.autoInterstitialScenes);
  EXPECT_FALSE(s.eventConsole);
  EXPECT_TRUE(s.customQualitySettings.empty());
}

// Each case sets one root key in an otherwise valid project file and looks at the one store field
// it feeds. A value that cannot be converted must give the default and must not stop the
// application.
TEST_F(ConfigTest, OptionalValuesConvertFromTheirTextFormOrFallBack) {
  struct Case {
    const char* key;
    JsonValue value;
    std::function<void(const framework::VeltoProjectInfoStore&)> check;
  };
  // For interstitial_delay, 45 and "45" both give 45, while 4.5 gives the default 60. 2147483647
  // is the largest 32-bit int and is kept; 2147483648 is one more and also gives 60, so values out
  // of range are neither wrapped nor clamped. Opacity likewise refuses 1e39, which is beyond the
  // range of a float, and text for NaN or infinity. The flags shown take a JSON boolean: "true" as
  // text leaves cross_ad false.
  const std::vector<Case> cases = {
      {"interstitial_delay", JsonValue(45), [](auto& s) { EXPECT_EQ(s.interstitialDelay, 45); }},
      {"interstitial_delay", JsonValue("45"), [](auto& s) { EXPECT_EQ(s.interstitialDelay, 45); }},
      {"interstitial_delay", JsonValue(4.5), [](auto& s) { EXPECT_EQ(s.interstitialDelay, 60); }},
      {"interstitial_delay", JsonValue("4,5"), [](auto& s) { EXPECT_EQ(s.interstitialDelay, 60); }},
      {"interstitial_delay", JsonValue(2147483647.0), [](auto& s) { EXPECT_EQ(s.interstitialDelay, 2147483647); }},
      {"interstitial_delay", JsonValue(2147483648.0), [](auto& s) { EXPECT_EQ(s.interstitialDelay, 60); }},
      {"interstitial_delay", JsonValue("-2147483649"), [](auto& s) { EXPECT_EQ(s.interstitialDelay, 60); }},
      {"interstitial_delay", JsonValue(1e21), [](auto& s) { EXPECT_EQ(s.interstitialDelay, 60); }},
      {"interstitial_delay", JsonValue(true), [](auto& s) { EXPECT_EQ(s.interstitialDelay, 60); }},
      {"app_id", JsonValue(-7), [](auto& s) { EXPECT_EQ(s.app_id, -7); }},
      {"start_screen_opacity", JsonValue("0.5"), [](auto& s) { EXPECT_FLOAT_EQ(s.startScreenOpacity, 0.5f); }},
      {"start_screen_opacity", JsonValue(true), [](auto& s) { EXPECT_FLOAT_EQ(s.startScreenOpacity, 0.95f); }},
      {"start_screen_opacity", JsonValue("NaN"), [](auto& s) { EXPECT_FLOAT_EQ(s.startScreenOpacity, 0.95f); }},
      {"start_screen_opacity", JsonValue("Infinity"), [](auto& s) { EXPECT_FLOAT_EQ(s.startScreenOpacity, 0.95f); }},
      {"start_screen_opacity", JsonValue(1e39), [](auto& s) { EXPECT_FLOAT_EQ(s.startScreenOpacity, 0.95f); }},
      {"custom_code_debug", JsonValue(true), [](auto& s) { EXPECT_EQ(s.customCodeDebug, "True"); }},
      {"custom_code_debug", JsonValue("true"), [](auto& s) { EXPECT_EQ(s.customCodeDebug, ""); }},
      {"enable_veltologger_console", JsonValue("false"),
       [](auto& s) { EXPECT_EQ(s.enableVeltoLoggerConsole, std::optional<std::string>("false")); }},
      {"enable_veltologger_console", JsonValue(true), [](auto& s) { EXPECT_FALSE(s.enableVeltoLoggerConsole); }},
      {"cross_ad", JsonValue("true"), [](auto& s) { EXPECT_FALSE(s.crossAd); }},
      {"advertising_at_the_start", JsonValue(false), [](auto& s) { EXPECT_FALSE(s.advertisingAtTheStart); }},
      {"event-console", JsonValue(true), [](auto& s) { EXPECT_TRUE(s.eventConsole); }},
      {"debug_mode_for_plugins", JsonValue(JsonValue::Array{JsonValue("Omnistat"), JsonValue(2), JsonValue(true)}),
       [](auto& s) {
         // Elements that are not strings are kept in their text form: the number 2 becomes "2" and
         // the boolean true becomes "True" with a capital letter.
         EXPECT_EQ(s.debugModeForPlugins, (std::vector<std::string>{"Omnistat", "2", "True"}));
       }},
      {"auto_interstitial_scenes", JsonValue("Console"), [](auto& s) { EXPECT_FALSE(s.autoInterstitialScenes); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value.Serialize());
    VeltoParseJsonConfig::ResetState();
    JsonValue pf = project;
    pf.Set(c.key, c.value);
    // An ASSERT, because after a refused file the store would hold nothing worth checking.
    ASSERT_FALSE(ReadWith(builds, pf).quit);
    c.check(VeltoParseJsonConfig::VeltoProjectInfoInside);
  }
}

TEST_F(ConfigTest, QualityTiersConvertEachMemberOnItsOwn) {
  JsonValue tiers = JsonValue::MakeArray();
  // "lots" is no number, so ram becomes 0, while the other two members still convert, the limit
  // even from text. The result is {0, 2, 1}.
  tiers.Push(JsonValue::MakeObject().Set("ram", "lots").Set("quality_level", 2).Set("master_texture_limit", "1"));
  // 3.5 is not a whole number and the texture limit is absent, so both become 0 and the tier is
  // {4096, 0, 0}.
  tiers.Push(JsonValue::MakeObject().Set("ram", 4096).Set("quality_level", 3.5));
  // An element that is no object is not skipped. It becomes {0, 0, 0}, so the stored list keeps
  // the length and order of the file's list.
  tiers.Push(JsonValue("not a tier"));
  JsonValue pf = project;
  (*pf.MutableMembers())["project_info"].Set("quality_settings", tiers);
  ASSERT_FALSE(ReadWith(builds, pf).quit);
  using T = framework::CustomQualitySetting;
  EXPECT_EQ(VeltoParseJsonConfig::VeltoProjectInfoInside.customQualitySettings,
            (std::vector<T>{{0, 2, 1}, {4096, 0, 0}, {0, 0, 0}}));
}

TEST_F(ConfigTest, BannerPositionIsStoredOnlyWhenBothAxesPass) {
  JsonValue pf = project;
  (*(*pf.MutableMembers())["project_info"].MutableMembers())["banner_position"].Set("y", "");
  const Outcome out = ReadWith(builds, pf);
  ASSERT_EQ(out.errors.size(), 1u);
  EXPECT_EQ(out.errors[0], Tag("velto_project.txt: project_info: banner_position: y field is empty!"));
  // The x value in the file is valid, "center" as shipped, yet nothing of it is stored because y
  // failed. A position is never left half filled.
  EXPECT_EQ(VeltoParseJsonConfig::VeltoProjectInfoInside.bannerPosition.x, "");
}

TEST_F(ConfigTest, NumbersIgnoreACommaLocale) {
  // Build a German locale of our own when the system has none installed.
  framework_test::TempDir locales;
  // Copied into a string because the pointer setlocale returns may be overwritten by the next
  // call.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
    // Compiles the locale into a temporary folder under the very name that setlocale is asked for
    // next.
    const std::string cmd = "localedef -i de_DE -f UTF-8 " + (locales / "de_DE.UTF-8") + " >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "no German locale and no localedef";
    // LOCPATH makes the C library look for locales in that folder, so the second setlocale call
    // can find the one just built.
    setenv("LOCPATH", locales.path().c_str(), 1);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "the German locale does not load";
  }
  // Makes sure that the locale really uses a decimal comma. With a point the test would pass
  // without testing anything.
  ASSERT_EQ(std::localeconv()->decimal_point[0], ',');
  JsonValue pf = project;
  // A conversion that followed the locale would stop at the point in "0.25" and could not arrive
  // at a quarter.
  pf.Set("start_screen_opacity", "0.25").Set("interstitial_delay", 30.0);
  const Outcome out = ReadWith(builds, pf);
  // The locale belongs to the whole process, so it is restored before the ASSERT below, which
  // would leave the test at once on failure.
  std::setlocale(LC_ALL, previous.c_str());
  unsetenv("LOCPATH");
  ASSERT_FALSE(out.quit);
  EXPECT_FLOAT_EQ(VeltoParseJsonConfig::VeltoProjectInfoInside.startScreenOpacity, 0.25f);
  EXPECT_EQ(VeltoParseJsonConfig::VeltoProjectInfoInside.interstitialDelay, 30);
}

// An empty component that serves as the owner of a callback, so that destroying its node can be
// tested.
class Waiter : public engine::Component {};

// Callbacks are registered while the read is still pending, and the frames stepped afterwards
// complete it. The expected order shows "nested" ahead of "second", although it was registered
// later: a callback added during completion does not wait behind those already queued.
TEST_F(ConfigTest, ParseEndCallbacksRunOnceInOrderAndLateOnesRunAtOnce) {
  std::vector<std::string> ran;
  testing_support::World world;
  Waiter* doomed = nullptr;
  world.Load([&] {
    VeltoParseJsonConfig::EnsureInstance();
    doomed = &engine::Node::Create("Doomed").AddComponent<Waiter>();
  });
  VeltoParseJsonConfig::isParseEnd([&] {
    ran.push_back("first");
    // Added from inside the completion itself: runs too.
    VeltoParseJsonConfig::isParseEnd([&] { ran.push_back("nested"); });
  });
  // The second argument ties the callback to a component. Its node is destroyed below before any
  // frame is stepped, so "doomed" must be missing from the list.
  VeltoParseJsonConfig::isParseEnd([&] { ran.push_back("doomed"); }, doomed);
  VeltoParseJsonConfig::isParseEnd([&] { ran.push_back("second"); });
  engine::Node::Destroy(&doomed->node());
  world.Step(3);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "nested", "second"}));
  VeltoParseJsonConfig::isParseEnd([&] { ran.push_back("late"); });
  // Checked without stepping a frame, so the late callback must have run before isParseEnd
  // returned.
  EXPECT_EQ(ran.back(), "late");
  world.Step(2);
  // Three callbacks from the completion and the late one. Two more frames must not run any of them
  // again.
  EXPECT_EQ(ran.size(), 4u);
}

// The first reader takes the static instance, and a second component finds it taken. The whole
// second node goes, not just its component, while the first reader carries on and finishes.
TEST_F(ConfigTest, ASecondReaderRemovesItsOwnNode) {
  testing_support::World world;
  world.Load([] {
    VeltoParseJsonConfig::EnsureInstance();
    engine::Node::Create("Second").AddComponent<VeltoParseJsonConfig>();
  });
  world.Step(2);
  EXPECT_EQ(engine::Node::Find("Second"), nullptr);
  ASSERT_NE(VeltoParseJsonConfig::instance, nullptr);
  EXPECT_EQ(VeltoParseJsonConfig::instance->nodeName(), "VeltoConfigsParser");
  EXPECT_TRUE(VeltoParseJsonConfig::isInit);
}

TEST_F(ConfigTest, FetchedConfigurationParsesAndAFailedFetchStopsTheApp) {
  // Before the server, whose threads read them until it is gone.
  const std::string buildsText = builds.Serialize(), projectText = project.Serialize();
  web_test::LocalServer server;
  server.routes().Get("/ok/velto_builds.txt",
                      [&](const httplib::Request&, httplib::Response& r) { r.set_content(buildsText, "text/plain"); });
  server.routes().Get("/ok/velto_project.txt",
                      [&](const httplib::Request&, httplib::Response& r) { r.set_content(projectText, "text/plain"); });
  // A 404 whose body is valid configuration: still a read error.
  server.routes().Get("/missing/velto_builds.txt", [&](const httplib::Request&, httplib::Response& r) {
    r.status = 404;
    r.set_content(buildsText, "text/plain");
  });
  server.routes().Get("/missing/velto_project.txt",
                      [&](const httplib::Request&, httplib::Response& r) { r.set_content(projectText, "text/plain"); });
  server.Start();

  for (const char* folder : {"ok", "missing"}) {
    SCOPED_TRACE(folder);
    VeltoParseJsonConfig::ResetState();
    // With a URL as the data path the reader fetches its files instead of opening them; the case's
    // folder name selects the set of routes.
    engine::Paths::SetDataPath(server.Url(std::string("/") + folder));
    LogLines log;
    testing_support::World world;
    // Web requests are carried by this system, so a world without it could not complete the fetch.
    world.engine().AddSystem(std::make_unique<engine::WebSystem>());
    world.Load([] { VeltoParseJsonConfig::EnsureInstance(); });
    // Waits for either outcome, so a wrong one ends the wait and is then reported by the checks
    // below.
    world.StepUntil([&] { return VeltoParseJsonConfig::isInit || world.engine().QuitRequested(); });
    if (std::string(folder) == "ok") {
      EXPECT_TRUE(VeltoParseJsonConfig::isInit);
      EXPECT_FALSE(world.engine().QuitRequested());
      EXPECT_EQ(VeltoParseJsonConfig::VeltoBuildParamsInside.platform, "linux");
    } else {
      EXPECT_EQ(world.engine().ExitStatus(), VeltoParseJsonConfig::kConfigurationExitStatus);
      ASSERT_EQ(log.errors.size(), 1u);
      // For a fetch, the message carries the response's status line in the place where a disk read
      // has the system's error text.
      EXPECT_EQ(log.errors[0], Tag("File reading error! Message: HTTP/1.1 404 Not Found"));
      EXPECT_FALSE(VeltoParseJsonConfig::VeltoBuildParamsInside._loaded);
    }
  }
}

}  // namespace

namespace {

TEST_F(ConfigTest, AFileThatIsNoRegularFileOrTooLargeIsAReadErrorWithoutBlocking) {
  // A path that hides the fixture's JSON member of the same name within this test.
  const std::string project = data.path() + "/velto_project.txt";
  // Opening a FIFO for reading normally waits for a writer, and none ever comes here. /dev/zero
  // never reaches an end, so a plain read to the end would not return. The oversized file is one
  // byte above the limit, the smallest size that must be refused.
  const std::vector<std::pair<const char*, std::function<void()>>> shapes = {
      {"FIFO", [&] { ASSERT_EQ(::mkfifo(project.c_str(), 0600), 0); }},
      {"folder", [&] { std::filesystem::create_directory(project); }},
      {"device", [&] { std::filesystem::create_symlink("/dev/zero", project); }},
      {"oversized",
       [&] { data.Write("velto_project.txt", std::string(VeltoParseJsonConfig::kMaxFileBytes + 1, ' ')); }},
  };
  for (const auto& [name, make] : shapes) {
    SCOPED_TRACE(name);
    VeltoParseJsonConfig::ResetState();
    // The previous shape has to go first, since a FIFO, folder or link cannot be created where
    // something already stands.
    data.Remove("velto_project.txt");
    make();
    const Outcome out = Read();
    EXPECT_EQ(out.status, VeltoParseJsonConfig::kConfigurationExitStatus);
    ASSERT_EQ(out.errors.size(), 1u);
    // The message must begin with the full path of the refused file; what follows depends on the
    // shape and is left open.
    EXPECT_EQ(out.errors[0].rfind(Tag("File reading error! Message: " + project), 0), 0u) << out.errors[0];
    EXPECT_FALSE(out.isInit);
  }
}

// Covers two ways in which a server can keep a fetch from finishing: sending nothing, and sending
// without end. Both must turn into the usual read error, with a message that names the limit that
// was hit.
TEST_F(ConfigTest, AFetchThatStallsOrNeverEndsIsAReadErrorWithinItsLimits) {
  const testing_support::StallLimitScope stallLimit(1);
  const std::string buildsText = builds.Serialize();
  for (const auto mode : {testing_support::HostileServer::Mode::Stall, testing_support::HostileServer::Mode::Endless}) {
    VeltoParseJsonConfig::ResetState();
    testing_support::HostileServer server(mode);
    // The builds file is answered properly, so it is the project file that meets the server's
    // hostile mode.
    server.Serve("/cfg/velto_builds.txt", buildsText);
    engine::Paths::SetDataPath(server.Url("/cfg"));
    LogLines log;
    testing_support::World world;
    world.engine().AddSystem(std::make_unique<engine::WebSystem>());
    world.Load([] { VeltoParseJsonConfig::EnsureInstance(); });
    // Bounds the loop in real time. If the reader never gave up, the checks below would fail
    // instead of the test hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    while (!world.engine().QuitRequested() && std::chrono::steady_clock::now() < deadline) {
      world.Step();
      // The limits run on real time, not on frames, so a short pause between frames lets it pass
      // without a busy loop.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(world.engine().ExitStatus(), VeltoParseJsonConfig::kConfigurationExitStatus);
    ASSERT_EQ(log.errors.size(), 1u);
    // A stalled answer must be reported as too slow and an endless one as too large, so that each
    // mode is known to have met its own limit.
    EXPECT_NE(log.errors[0].find(mode == testing_support::HostileServer::Mode::Stall ? "too slow" : "larger than"),
              std::string::npos)
        << log.errors[0];
  }
}

}  // namespace
