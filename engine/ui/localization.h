#pragma once
// The interface language: one flat key -> text table per language code, read from
// "Localization/<CODE>.json" in the data folder the first time the language is used. A lookup
// takes the current language's text, else (for a regional code such as "PT_BR") its language's
// ("PT"), else English's, else the caller's built-in text; each key
// that falls back is warned about once per language. Changing the language raises
// `languageChanged` (labels bound with `Localize` follow it) and picks the font that can draw the
// language's script. Main thread.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/event.h"

namespace engine {

class Localization {
 public:
  static constexpr const char* kEnglish = "EN";
  static constexpr const char* kFolder = "Localization";

  // "EN" until something sets it.
  static const std::string& language();
  // Takes any code; one without a table falls back per key to English (warned once). Raises
  // `languageChanged` when the language differs from the current one.
  static void SetLanguage(const std::string& code);
  // The text of `key` in the current language, else English, else `builtIn`.
  static std::string Get(std::string_view key, std::string_view builtIn);
  // The text of `key` in the table of `code` alone, without falling back (nullopt).
  static std::optional<std::string> Find(const std::string& code, std::string_view key);
  // Get, then each "{i}" replaced by args[i] ("Saved {0} in {1}").
  static std::string Format(std::string_view key, std::string_view builtIn, std::initializer_list<std::string> args);
  // True when "Localization/<code>.json" exists and reads as a flat table.
  static bool HasTable(const std::string& code);

  // Raised with the new language code after it changed.
  static Event<const std::string&> languageChanged;
  static void OnLanguageChangedEvent();

  // Back to English with no table loaded (tests, a new data folder).
  static void Reset();
};

}  // namespace engine
