// twindeck-settings: reads and writes the settings store that the console shares with the
// remote-control companion. Exit status: 0 done, 1 no such key, 2 usage error, 3 store not usable.
#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>

#include "engine/store/settings_database.h"
#include "engine/store/settings_store.h"
#include "tools/guarded_main.h"

namespace {

// Used by get and delete only; set creates its key and list accepts an empty store.
constexpr int kMissing = 1;
constexpr int kUsage = 2;
constexpr int kUnusable = 3;

// Parses the entire text as one number, or gives nothing. from_chars ignores the locale and
// accepts neither leading spaces nor a "+" sign. "12" gives 12; an empty text fails, and so does
// 2147483648 as an int, which is out of range.
template <typename T>
std::optional<T> ParseWhole(const std::string& text) {
  T value{};
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  // The pointer test catches trailing text: for "12x" from_chars succeeds with 12 but stops at the
  // "x".
  if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
  return value;
}

// Converts the text to the named type before it touches the store, so a bad number leaves the old
// entry in place. The return value is the exit status of the program.
int Set(engine::SettingsDatabase& store, const std::string& key, const std::string& value,
        const std::string& typeName) {
  // The optional is dereferenced without a test, so typeName must be a name TypeFromName knows.
  // main limits it with the IsMember check on --type; a new type needs an entry there and a case
  // here.
  switch (*engine::SettingsDatabase::TypeFromName(typeName)) {
    case engine::SettingType::Int: {
      const auto number = ParseWhole<int>(value);
      if (!number) {
        std::cerr << "not a 32-bit integer: " << value << "\n";
        return kUsage;
      }
      store.SetInt(key, *number);
      break;
    }
    case engine::SettingType::Float: {
      const auto number = ParseWhole<float>(value);
      // from_chars accepts "inf" and "nan", so these need their own test. A number too large for a
      // float, such as 1e39, already fails in ParseWhole.
      if (!number || !std::isfinite(*number)) {
        std::cerr << "not a finite number (use \".\" as the decimal point): " << value << "\n";
        return kUsage;
      }
      store.SetFloat(key, *number);
      break;
    }
    case engine::SettingType::String:
      // Needs no parsing: the text is passed on as given.
      store.SetString(key, value);
      break;
  }
  return 0;
}

}  // namespace

namespace {

int Run(int argc, char** argv) {
  CLI::App app{
      "Reads and writes the Twin Deck settings store.\n"
      "Exit status: 0 done, 1 no such key (get, delete), 2 usage error, 3 store not usable."};
  app.fallthrough();
  app.require_subcommand(1);
  std::string file;
  app.add_option("--file", file, "Settings file (default: settings.db in the persistent data folder)");

  std::string key;
  std::string value;
  std::string typeName = "int";
  auto* get = app.add_subcommand("get", "Print the value of KEY");
  get->add_option("KEY", key)->required();
  auto* set = app.add_subcommand("set", "Store VALUE under KEY with the given type");
  set->add_option("KEY", key)->required();
  set->add_option("VALUE", value)->required();
  set->add_option("--type", typeName, "int (default), float or string")
      ->check(CLI::IsMember({"int", "float", "string"}));
  app.add_subcommand("list", "Print every entry as key, type and value separated by tabs, ordered by key");
  auto* remove = app.add_subcommand("delete", "Remove KEY");
  remove->add_option("KEY", key)->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? 0 : kUsage;
  }

  // Only the console moves a damaged store aside; this tool reports it.
  engine::SettingsDatabase store;
  const std::string path = file.empty() ? engine::SettingsStore::DefaultPath() : file;
  if (!store.Open(path, engine::SettingsDatabase::OnDamage::Refuse)) {
    std::cerr << "cannot use the settings store " << path << "\n";
    return kUnusable;
  }
  if ((set->parsed() || remove->parsed()) && store.ReadOnly()) {
    std::cerr << "the settings store " << path << " is read-only\n";
    return kUnusable;
  }

  if (get->parsed()) {
    const auto entry = store.Find(key);
    if (!entry) {
      std::cerr << "no such key: " << key << "\n";
      return kMissing;
    }
    std::cout << entry->value << "\n";
  } else if (set->parsed()) {
    return Set(store, key, value, typeName);
  } else if (remove->parsed()) {
    if (!store.DeleteKey(key)) {
      std::cerr << "no such key: " << key << "\n";
      return kMissing;
    }
  } else {
    for (const auto& entry : store.Entries()) {
      std::cout << entry.key << '\t' << engine::SettingsDatabase::TypeName(entry.type) << '\t' << entry.value << "\n";
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return tools::GuardedMain("twindeck-settings", 3, [&] { return Run(argc, argv); });
}
