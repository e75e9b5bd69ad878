/*
 * Chooses the localization language at start-up. Start hands the language lists of the build and
 * project records to Select, which narrows the build's list to what the project offers, picks a
 * code by the system language or takes the only one left, and sets it in the engine. When Select
 * returns no value, it has left the current language unchanged.
 */
#include "framework/localization_parser.h"

#include <algorithm>
#include <utility>

#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/ui/localization.h"
#include "framework/velto_parse_json_config.h"

namespace framework {
namespace {

// Two codes may share a name, as "id" and "in" do. A name has an effect only if sys_languages
// holds the same spelling.
constexpr std::pair<std::string_view, std::string_view> kIsoNames[] = {
    {"en", "English"}, {"zh", "Chinese"},   {"de", "German"},     {"es", "Spanish"},    {"fr", "French"},
    {"it", "Italian"}, {"ja", "Japanese"},  {"ko", "Korean"},     {"pl", "Polish"},     {"pt", "Portuguese"},
    {"ru", "Russian"}, {"tr", "Turkish"},   {"id", "Indonesian"}, {"in", "Indonesian"}, {"da", "Danish"},
    {"nl", "Dutch"},   {"sv", "Swedish"},   {"nb", "Norwegian"},  {"no", "Norwegian"},  {"fi", "Finnish"},
    {"cs", "Czech"},   {"uk", "Ukrainian"}, {"el", "Greek"},      {"hu", "Hungarian"},  {"ro", "Romanian"},
    {"ar", "Arabic"},  {"he", "Hebrew"},    {"hi", "Hindi"},      {"th", "Thai"},       {"vi", "Vietnamese"},
};

bool Contains(const std::vector<std::string>& list, const std::string& code) {
  return std::find(list.begin(), list.end(), code) != list.end();
}

}  // namespace

std::string_view Parser::SystemLanguageName(std::string_view isoCode) {
  // The match is exact, so "en_US" gives "Unknown". The returned view points to static text and
  // stays valid.
  for (const auto& [iso, name] : kIsoNames)
    if (iso == isoCode) return name;
  return "Unknown";
}

void Parser::Start() {
  // The bootstrap scene has waited for the reader; without it both records count as missing.
  const auto build = VeltoParseJsonConfig::GetVeltoBuildParams();
  const auto project = VeltoParseJsonConfig::GetVeltoProjectInfo();
  // The pointers lead into the two local records, which live until Select returns; Select copies
  // the lists.
  Select(build ? &build->language : nullptr, project ? &project->availableLanguages : nullptr);
}

std::optional<std::string> Parser::Select(const std::vector<std::string>* buildLanguages,
                                          const std::vector<std::string>* projectLanguages) {
  if (!buildLanguages || !projectLanguages) {
    engine::Log::Warning(
        "KIVO TEMPLATE WARNING: Parser could not found config files or VeltoConfigParser script. Localization isn't "
        "set!");
    return std::nullopt;
  }
  build_languages = *buildLanguages;
  avaliable_languages = *projectLanguages;
  // A build that lists no languages ends here without a message, unlike a list emptied by the
  // filter below.
  if (build_languages.empty()) return std::nullopt;

  // With build codes EN and XX and a project offering EN and DE, XX is logged and removed and EN
  // stays.
  std::erase_if(build_languages, [this](const std::string& code) {
    if (Contains(avaliable_languages, code)) return false;
    engine::Log::Error("KIVO TEMPLATE WARNING: Language " + code + " is not avaliable for this project");
    return true;
  });
  if (build_languages.empty()) {
    engine::Log::Warning("KIVO TEMPLATE WARNING: No avaliable languages found!");
    return std::nullopt;
  }

  std::string chosen;
  if (build_languages.size() > 1) {
    // The fallback when the system language is not found in sys_languages.
    chosen = std::string(languages[0]);
    const std::string_view system = SystemLanguageName(engine::Device::SystemLanguage());
    const auto found = std::find(sys_languages.begin(), sys_languages.end(), system);
    // The position found in sys_languages is used as the index into languages, so both tables must
    // keep the same order.
    if (found != sys_languages.end()) chosen = std::string(languages[found - sys_languages.begin()]);
    // A table for the system's region ("PT_BR" on pt_BR) speaks the user's variant of the language.
    if (const std::string region = engine::Device::SystemRegion();
        !region.empty() && engine::Localization::HasTable(chosen + "_" + region))
      chosen += "_" + region;
  } else {
    // A single remaining language is used whatever the system language is, and gets no region
    // suffix.
    chosen = build_languages.front();
    // A code outside the table names no localization table this program knows.
    if (std::find(languages.begin(), languages.end(), chosen) == languages.end()) {
      engine::Log::Warning("KIVO TEMPLATE WARNING: Language " + chosen +
                           " is not a known localization language; the language stays " +
                           engine::Localization::language());
      return std::nullopt;
    }
  }
  // Reached only with a chosen code, which may carry the region suffix; the caller gets the same
  // text.
  engine::Localization::SetLanguage(chosen);
  return chosen;
}

}  // namespace framework
