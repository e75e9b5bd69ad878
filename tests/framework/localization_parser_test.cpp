/*
 * Checks how framework::Parser picks the interface language from the build's codes, the project's
 * codes and the system locale. Most checks call Select directly with lists from a table of cases,
 * each run as its own test that compares the resulting language and the logged lines. The last
 * test goes through Start instead, which takes the lists from the configuration reader's static
 * records. Language, records and environment are global, so they are set up and reset around the
 * tests.
 */
#include "framework/localization_parser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/localization.h"
#include "framework/velto_parse_json_config.h"
#include "support/env_scope.h"
#include "support/ui_world.h"
#include "support/velto_config_files.h"

namespace {

using Codes = std::vector<std::string>;

// The system language as the desktop gives it; everything else unset.
struct Env {
  const char* lang = "";
  // May hold several codes separated by colons and goes before LANG: "de_DE.UTF-8" with "ru:de"
  // gives RU. With LANG set to "C" it is ignored, and the result is EN.
  const char* language = "";
};

struct Case {
  // Becomes the test's name, so it must be unique and hold only letters, digits and underscores.
  const char* what;
  // No value means the configuration is missing, which logs a warning; an empty list means it
  // names no languages, which changes nothing and logs nothing.
  std::optional<Codes> build;
  std::optional<Codes> project;
  Env env;
  std::string expected;  // the language afterwards; every case starts from "PL"
  // The complete list in order: an extra line fails the case just as a missing one does.
  std::vector<std::string> lines;
};

// Compared character by character with the logged text, so a change to the parser's messages has
// to be made here too. The level in brackets is added by the fixture.
const char* kMissing =
    "[warning] KIVO TEMPLATE WARNING: Parser could not found config files or VeltoConfigParser script. Localization "
    "isn't set!";
const char* kNone = "[warning] KIVO TEMPLATE WARNING: No avaliable languages found!";
std::string NotAvailable(const std::string& code) {
  return "[error] KIVO TEMPLATE WARNING: Language " + code + " is not avaliable for this project";
}

class ParserTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    engine::Localization::Reset();
    // None of the cases can choose PL, so finding it afterwards proves that the language was left
    // alone.
    engine::Localization::SetLanguage("PL");
    handle = engine::Log::messageReceived.Subscribe(
        [this](const std::string& text, const std::string&, engine::LogLevel level) {
          // The selector's own lines; the localization's warnings about its tables are tested with it.
          if (text.find("KIVO TEMPLATE WARNING") != std::string::npos)
            lines.push_back(std::string("[") + engine::Log::LevelName(level) + "] " + text);
        });
  }
  void TearDown() override {
    // The subscription's lambda points at this fixture, so it has to end before the fixture does.
    handle.Reset();
    engine::Localization::Reset();
  }
  testing_support::EnvScope env{TWINDECK_LOCALE_VARIABLES};
  std::vector<std::string> lines;
  engine::Subscription handle;
};

TEST_P(ParserTest, ChoosesTheLanguage) {
  const Case& c = GetParam();
  testing_support::EnvScope::Set("LANG", c.env.lang);
  testing_support::EnvScope::Set("LANGUAGE", c.env.language);
  framework::Parser parser;
  // A missing list is passed as a null pointer, an empty one as a pointer to an empty vector.
  parser.Select(c.build ? &*c.build : nullptr, c.project ? &*c.project : nullptr);
  EXPECT_EQ(engine::Localization::language(), c.expected);
  EXPECT_EQ(lines, c.lines);
}

// DE is in the project but in none of the build lists used with it, which shows that a device
// language needs only the project's consent when the build has several languages.
const Codes kEnRuDe{"EN", "RU", "DE"};

// A table for the system's region ("PT_BR.json" beside "PT.json") is chosen on that region only.
TEST_F(ParserTest, ARegionTableIsChosenForItsRegion) {
  testing_support::TempArtwork data;
  std::filesystem::create_directories(std::filesystem::path(data.path()) / "Localization");
  for (const char* code : {"PT", "PT_BR"})
    std::ofstream(std::filesystem::path(data.path()) / "Localization" / (std::string(code) + ".json")) << "{}";
  // PT_BR is in neither list: it is chosen because its table exists and PT is allowed.
  const Codes languages{"EN", "PT"};
  // The regional case runs first, so the second has to switch back from PT_BR to PT and cannot
  // pass on a leftover value.
  for (const auto& [lang, expected] : {std::pair{"pt_BR.UTF-8", "PT_BR"}, std::pair{"pt_PT.UTF-8", "PT"}}) {
    testing_support::EnvScope::Set("LANG", lang);
    framework::Parser().Select(&languages, &languages);
    EXPECT_EQ(engine::Localization::language(), expected) << lang;
  }
}

// Fields are name, build codes, project codes, environment, expected language and log lines. Build
// codes outside the project are reported and dropped; a single remaining one wins whatever the
// device says, so "en" and "FR" on a German device give FR. With several left the device decides,
// and an unsupported one such as Dutch falls back to EN. Some system codes are translated first:
// da becomes DK and zh becomes CN.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParserTest,
    ::testing::Values(
        Case{"RuDevice", Codes{"EN", "RU"}, kEnRuDe, {"ru_RU.UTF-8"}, "RU", {}},
        Case{"DutchDevice", Codes{"EN", "RU"}, kEnRuDe, {"nl_NL.UTF-8"}, "EN", {}},
        Case{"GermanNotABuildLanguage", Codes{"EN", "RU"}, kEnRuDe, {"de_DE.UTF-8"}, "DE", {}},
        Case{"LanguageListFirst", Codes{"EN", "RU"}, kEnRuDe, {"de_DE.UTF-8", "ru:de"}, "RU", {}},
        Case{"CLocaleIsEnglish", Codes{"EN", "RU"}, kEnRuDe, {"C", "ru"}, "EN", {}},
        Case{"EnglishNeverGbOrAu", Codes{"GB", "AU"}, Codes{"GB", "AU"}, {"en_GB.UTF-8"}, "EN", {}},
        Case{"IsoMapping", Codes{"EN", "DK"}, Codes{"EN", "DK"}, {"da_DK.UTF-8"}, "DK", {}},
        Case{"IsoMappingChinese", Codes{"EN", "CN"}, Codes{"EN", "CN"}, {"zh_CN.UTF-8"}, "CN", {}},
        Case{"IsoMappingOldIndonesian", Codes{"EN", "IN"}, Codes{"EN", "IN"}, {"in_ID"}, "IN", {}},
        Case{"OnlyRuNotInProject", Codes{"RU"}, Codes{"EN"}, {"ru_RU"}, "PL", {NotAvailable("RU"), kNone}},
        Case{"SingleFrWhateverTheDevice", Codes{"FR"}, Codes{"FR", "EN"}, {"ja_JP"}, "FR", {}},
        Case{"CaseSensitive", Codes{"en", "FR"}, Codes{"EN", "FR"}, {"de_DE"}, "FR", {NotAvailable("en")}},
        Case{"NoBuildLanguages", Codes{}, kEnRuDe, {"de_DE"}, "PL", {}},
        Case{"NoConfig", std::nullopt, kEnRuDe, {"de_DE"}, "PL", {kMissing}},
        Case{"NoProjectConfig", Codes{"EN"}, std::nullopt, {"de_DE"}, "PL", {kMissing}},
        Case{"SingleCodeOutsideTheTable",
             Codes{"XX"},
             Codes{"XX"},
             {"de_DE"},
             "PL",
             {"[warning] KIVO TEMPLATE WARNING: Language XX is not a known localization language; the language stays "
              "PL"}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

}  // namespace

namespace {

// The component reads the records that the configuration reader holds: the shipped ones list
// several languages, so the system language decides.
TEST(ParserStartTest, ReadsTheShippedConfigurationFromTheReader) {
  testing_support::EnvScope env{TWINDECK_LOCALE_VARIABLES};
  testing_support::EnvScope::Set("LANG", "ru_RU.UTF-8");
  engine::Localization::Reset();
  framework::VeltoParseJsonConfig::ResetState();
  framework::Parser parser;
  // The device is Russian, but without records the language must stay at the EN that Reset leaves.
  parser.Start();
  EXPECT_EQ(engine::Localization::language(), "EN") << "no records yet: nothing changes";
  ASSERT_TRUE(framework::VeltoParseJsonConfig::parseBuildParams(testing_support::ShippedVeltoFile("velto_builds.txt")));
  ASSERT_TRUE(
      framework::VeltoParseJsonConfig::parseProjectInfo(testing_support::ShippedVeltoFile("velto_project.txt")));
  // The same parser is started again, so the first, fruitless call must not have blocked a later
  // one.
  parser.Start();
  EXPECT_EQ(engine::Localization::language(), "RU");
  EXPECT_GT(parser.build_languages.size(), 5u);
  framework::VeltoParseJsonConfig::ResetState();
  engine::Localization::Reset();
}

}  // namespace
