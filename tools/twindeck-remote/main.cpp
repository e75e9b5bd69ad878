// twindeck-remote: the remote-control companion. It presses the console's transport buttons by
// writing the mailbox keys of the settings store the console shares, and prints the play, volume
// and crossfade state the console publishes there.
// Exit status: 0 done, 2 usage error (an unknown key included), 3 store not usable, 4 the console
// did not take the press within --wait seconds.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <chrono>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>

#include "engine/store/settings_database.h"
#include "engine/store/settings_store.h"

namespace {

constexpr int kUsage = 2;
constexpr int kUnusable = 3;
constexpr int kNotTaken = 4;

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

// The console reads a mailbox key once a frame and resets it; two presses written before it
// reads count as one, so a companion that presses in quick succession waits in between.
bool WaitUntilTaken(engine::SettingsDatabase& store, const std::string& key, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (store.GetInt(key) != 0) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

int main(int argc, char** argv) {
  CLI::App app{
      "Presses the Twin Deck console's buttons and reads its state through the shared settings store.\n"
      "Exit status: 0 done, 2 usage error, 3 store not usable, 4 press not taken in time (--wait)."};
  app.fallthrough();
  app.require_subcommand(1);
  std::string file;
  app.add_option("--file", file, "Settings file (default: settings.db in the persistent data folder)");
  double wait = 0;
  app.add_option("--wait", wait, "After a press, wait up to SECONDS until the console has taken it")
      ->check(CLI::Range(0.0, 600.0));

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

  if (press->parsed() || cross->parsed()) {
    if (cross->parsed()) key = direction == "+" ? "crossPlus" : "crossMinus";
    store.SetInt(key, 1);
    if (wait > 0 && !WaitUntilTaken(store, key, wait)) {
      std::cerr << "the console has not taken " << key << " within " << wait << " s\n";
      return kNotTaken;
    }
  } else {
    // A key the console has not written yet reads as 0, as it does for the console.
    for (std::string_view name : kPublished) {
      const auto entry = store.Find(name);
      std::cout << name << ' ' << (entry ? entry->value : "0") << "\n";
    }
  }
  return 0;
}
