/*
 * Looks up interface texts in per-language tables that are loaded on first use and kept in one
 * shared state. Get walks the chain of fallbacks through Lookup and TableFor, and Format fills
 * placeholders in what Get returns. SetLanguage changes the current code first, then the font,
 * then notifies subscribers. The state has no locking, so calls must stay on one thread.
 */
#include "engine/ui/localization.h"

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/json/json_value.h"
#include "engine/ui/font_cache.h"

namespace engine {
namespace {

using Table = std::unordered_map<std::string, std::string>;

struct State {
  std::string language = Localization::kEnglish;
  // A language that was looked for and has no table maps to nullopt, so it is read once.
  std::map<std::string, std::optional<Table>, std::less<>> tables;
  std::set<std::string, std::less<>> warned;  // "<code>/<key>"
};

State& S() {
  static State s;
  return s;
}

// A missing file gives nullopt silently, while an unreadable one is also logged. Members that are
// not strings are left out, so a lookup of such a key falls back as if it were absent.
std::optional<Table> ReadTable(const std::string& code) {
  const auto text = Resources::LoadText(std::string(Localization::kFolder) + "/" + code + ".json");
  if (!text) return std::nullopt;
  JsonValue root;
  if (!JsonValue::Parse(*text, root) || !root.IsObject()) {
    Log::Warning("Localization: " + code + ".json is not a JSON object of texts; it is ignored");
    return std::nullopt;
  }
  Table table;
  for (const auto& [key, value] : root.Members()) {
    if (value.IsString()) table.emplace(key, value.AsString());
  }
  return table;
}

// The pointer stays valid while other tables load, since a std::map does not move its elements;
// Reset ends its life.
const Table* TableFor(const std::string& code) {
  State& s = S();
  auto it = s.tables.find(code);
  if (it == s.tables.end()) it = s.tables.emplace(code, ReadTable(code)).first;
  return it->second ? &*it->second : nullptr;
}

const std::string* Lookup(const std::string& code, std::string_view key) {
  const Table* table = TableFor(code);
  if (!table) return nullptr;
  const auto it = table->find(std::string(key));
  return it == table->end() ? nullptr : &it->second;
}

// The set remembers code and key together, so the same key can still be reported for another
// language.
void WarnOnce(const std::string& code, std::string_view key, const std::string& text) {
  if (S().warned.insert(code + "/" + std::string(key)).second) Log::Warning(text);
}

// Chinese, Japanese and Korean need a font with their glyphs; every other table is drawn in the
// default font.
std::string FontFor(const std::string& code) {
  if (code != "CN" && code != "JP" && code != "KR") return FontCache::kDefaultFontPath;
  if (std::filesystem::exists(FontCache::kCjkFontPath)) return FontCache::kCjkFontPath;
  WarnOnce(code, "",
           std::string("Localization: no font for ") + code + " (install fonts-wqy-microhei); " +
               "its texts are drawn in the default font");
  return FontCache::kDefaultFontPath;
}

}  // namespace

Event<const std::string&> Localization::languageChanged;

const std::string& Localization::language() { return S().language; }

void Localization::SetLanguage(const std::string& code) {
  State& s = S();
  // Setting the current language again stops here, so subscribers are not called for nothing.
  if (code == s.language) return;
  s.language = code;
  if (!TableFor(code)) WarnOnce(code, "", "Localization: no table for " + code + "; English texts are used");
  // The font is switched before the event, so that labels updated by it are measured with the new
  // one.
  FontCache::SetFontPath(FontFor(code));
  OnLanguageChangedEvent();
}

std::string Localization::Get(std::string_view key, std::string_view builtIn) {
  const std::string& code = S().language;
  if (const std::string* text = Lookup(code, key)) return *text;
  // A regional table ("PT_BR") holds only the texts that differ from its language's table.
  if (const auto underscore = code.find('_'); underscore != std::string::npos)
    if (const std::string* text = Lookup(code.substr(0, underscore), key)) return *text;
  // A language without a table was already reported as a whole by SetLanguage, so its missing keys
  // are not reported one by one.
  const bool hasTable = TableFor(code) != nullptr;
  // For English the same table has just been searched, so the code goes straight on to the
  // built-in text.
  if (code != kEnglish) {
    if (const std::string* text = Lookup(kEnglish, key)) {
      if (hasTable) WarnOnce(code, key, "Localization: " + code + " has no text for \"" + std::string(key) + "\"");
      return *text;
    }
  }
  // Filed under English whatever the current language is, so a key that is missing there is
  // reported once and not again for the next language.
  WarnOnce(kEnglish, key, "Localization: no text for \"" + std::string(key) + "\"; the built-in text is shown");
  return std::string(builtIn);
}

std::optional<std::string> Localization::Find(const std::string& code, std::string_view key) {
  if (const std::string* text = Lookup(code, key)) return *text;
  return std::nullopt;
}

std::string Localization::Format(std::string_view key, std::string_view builtIn,
                                 std::initializer_list<std::string> args) {
  const std::string text = Get(key, builtIn);
  std::string out;
  out.reserve(text.size());
  // In "Saved {0} in {1}" the brace at 6 closes at 8, "0" picks the first argument and scanning
  // goes on after 8. Arguments go straight to `out` and are not scanned, so a "{1}" inside one
  // stays as it is.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t close = text[i] == '{' ? text.find('}', i) : std::string::npos;
    // Admits one or two characters between the braces, which also keeps std::stoul within range.
    // "{}" and "{100}" are copied literally, as is an index with no argument.
    if (close != std::string::npos && close > i + 1 && close - i <= 3) {
      const std::string digits = text.substr(i + 1, close - i - 1);
      if (digits.find_first_not_of("0123456789") == std::string::npos) {
        const std::size_t n = std::stoul(digits);
        if (n < args.size()) {
          out += *(args.begin() + n);
          i = close;
          continue;
        }
      }
    }
    out += text[i];
  }
  return out;
}

bool Localization::HasTable(const std::string& code) { return TableFor(code) != nullptr; }

void Localization::OnLanguageChangedEvent() {
  if (languageChanged.HasSubscribers()) languageChanged.Raise(S().language);
}

void Localization::Reset() {
  // Drops the tables and the record of warnings together. languageChanged is not raised, so bound
  // labels keep their text until they are next applied.
  S() = State{};
  FontCache::SetFontPath(FontCache::kDefaultFontPath);
}

}  // namespace engine
