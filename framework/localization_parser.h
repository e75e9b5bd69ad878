#pragma once
// `Parser` chooses the interface language when its scene starts, from the build's languages, the
// project's languages and the system language, and sets it on the widget toolkit's localization.
// It reads the configuration that the bootstrap scene has loaded; it does not wait for it.
// Main thread.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"

namespace framework {

class Parser : public engine::Component {
 public:
  // Localization table codes and the system language each stands for; English stands three
  // times and only the first, "EN", is ever found through the system language.
  static constexpr std::array<std::string_view, 16> languages = {"EN", "CN", "DE", "ES", "FR", "IT", "JP", "KR",
                                                                 "PL", "PT", "RU", "GB", "AU", "TR", "IN", "DK"};
  static constexpr std::array<std::string_view, 16> sys_languages = {
      "English", "Chinese",    "German",  "Spanish", "French",  "Italian", "Japanese",   "Korean",
      "Polish",  "Portuguese", "Russian", "English", "English", "Turkish", "Indonesian", "Danish"};

  std::vector<std::string> build_languages;
  std::vector<std::string> avaliable_languages;

  void Start() override;

  // The choice itself, with its log lines; nullptr stands for a configuration record that is
  // missing. Returns the code it set on the localization, or nothing when it left it alone.
  std::optional<std::string> Select(const std::vector<std::string>* buildLanguages,
                                    const std::vector<std::string>* projectLanguages);

  // The system language's name ("German") from an ISO 639-1 code ("de"); "Unknown" for codes
  // the table has no name for.
  static std::string_view SystemLanguageName(std::string_view isoCode);
};

}  // namespace framework
