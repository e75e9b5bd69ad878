// twindeck-remote: the remote-control companion. It presses the console's transport buttons by
// writing the mailbox keys of the settings store the console shares, and prints the play, volume
// and crossfade state the console publishes there.
// Exit status: 0 done, 2 usage error (an unknown key included), 3 store not usable.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <iostream>
#include <string>
#include <string_view>

#include "engine/store/settings_database.h"
#include "engine/store/settings_store.h"

namespace {

constexpr int kUsage = 2;
constexpr int kUnusable = 3;

// The console takes each of these once it reads 1, and resets it to 0.
constexpr std::array<std::string_view, 9> kMailbox{"playL", "nextL", "prevL",     "playR",     "nextR",
                                                   "prevR", "synh",  "crossPlus", "crossMinus"};
// What the console publishes for the companion.
constexpr std::array<std::string_view, 9> kPublished{"playStateR",     "playStateL", "playingStateR",
                                                     "playingStateL",  "Left",       "Right",
                                                     "crossFadeState", "volumeLeft", "volumeRight"};

std::string MailboxList() {
  std::string out;
  for (std::string_view key : kMailbox) out += (out.empty() ? "" : " ") + std::string(key);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Presses the Twin Deck console's buttons and reads its state through the shared settings store.\n"
      "Exit status: 0 done, 2 usage error, 3 store not usable."};
  app.fallthrough();
  app.require_subcommand(1);
  std::string file;
  app.add_option("--file", file, "Settings file (default: settings.db in the persistent data folder)");

  std::string key;
  auto* press = app.add_subcommand("press", "Ask the console for one press of KEY: " + MailboxList());
  press->add_option("KEY", key)->required();
  std::string direction;
  auto* cross =
      app.add_subcommand("cross", "Move the crossfader one step: + towards the right deck, - towards the left");
  cross->add_option("DIRECTION", direction)->required()->check(CLI::IsMember({"+", "-"}));
  app.add_subcommand("state", "Print the published play, volume and crossfade state, one \"key value\" a line");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? 0 : kUsage;
  }

  if (press->parsed() && std::find(kMailbox.begin(), kMailbox.end(), key) == kMailbox.end()) {
    std::cerr << "not a mailbox key: " << key << " (one of: " << MailboxList() << ")\n";
    return kUsage;
  }

  engine::SettingsDatabase store;
  if (!store.Open(file.empty() ? engine::SettingsStore::DefaultPath() : file)) return kUnusable;

  if (press->parsed()) {
    store.SetInt(key, 1);
  } else if (cross->parsed()) {
    store.SetInt(direction == "+" ? "crossPlus" : "crossMinus", 1);
  } else {
    // A key the console has not written yet reads as 0, as it does for the console.
    for (std::string_view name : kPublished) {
      const auto entry = store.Find(name);
      std::cout << name << ' ' << (entry ? entry->value : "0") << "\n";
    }
  }
  return 0;
}
