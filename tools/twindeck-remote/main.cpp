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
#include "tools/guarded_main.h"

namespace {

constexpr int kUsage = 2;
constexpr int kUnusable = 3;
constexpr int kNotTaken = 4;
// Without --wait a press still waits this long for the console to take an earlier one.
constexpr double kQueueSeconds = 10;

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

// A mailbox key holds one press at a time: the companion presses only into an empty slot (a 0
// or no key), in one write transaction, and waits while an earlier press is still there, so no
// two presses merge into one. Each take of the console raises the key's tally; the first take
// after our press is ours, since no other press can enter before it is taken. A press that is
// not taken within --wait is withdrawn, so that a console started later does not perform it.
enum class Pressed { Taken, Written, NotTaken, Failed };

Pressed Press(engine::SettingsDatabase& store, const std::string& key, double wait) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::duration<double>(wait > 0 ? wait : kQueueSeconds);
  const std::string tally = engine::SettingsStore::MailboxTally(key);
  int before = 0;
  for (;;) {
    const auto offer = store.OfferInt(key, 1, tally, &before);
    if (offer == engine::SettingsDatabase::Offer::Written) break;
    if (offer == engine::SettingsDatabase::Offer::Failed) return Pressed::Failed;
    if (Clock::now() >= deadline) return Pressed::NotTaken;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (wait <= 0) return Pressed::Written;
  while (store.GetInt(tally) == before) {
    if (Clock::now() >= deadline) {
      switch (store.WithdrawInt(key, tally, before)) {
        case engine::SettingsDatabase::Withdrawal::Withdrawn:
          return Pressed::NotTaken;
        case engine::SettingsDatabase::Withdrawal::Taken:
          return Pressed::Taken;  // taken at the last moment
        case engine::SettingsDatabase::Withdrawal::Failed:
          return Pressed::Failed;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return Pressed::Taken;
}

namespace {

int Run(int argc, char** argv) {
  CLI::App app{
      "Presses the Twin Deck console's buttons and reads its state through the shared settings store.\n"
      "Exit status: 0 done, 2 usage error, 3 store not usable, 4 press not taken in time (--wait)."};
  app.fallthrough();
  app.require_subcommand(1);
  std::string file;
  app.add_option("--file", file, "Settings file (default: settings.db in the persistent data folder)");
  double wait = 0;
  app.add_option("--wait", wait,
                 "Wait up to SECONDS until the console has taken this press (without it, a press waits up to "
                 "10 s for an earlier press of the key to be taken)")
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

  // Only the console moves a damaged store aside; the companion reports it.
  engine::SettingsDatabase store;
  const std::string path = file.empty() ? engine::SettingsStore::DefaultPath() : file;
  if (!store.Open(path, engine::SettingsDatabase::OnDamage::Refuse)) {
    std::cerr << "cannot use the settings store " << path << "\n";
    return kUnusable;
  }

  if (press->parsed() || cross->parsed()) {
    if (cross->parsed()) key = direction == "+" ? "crossPlus" : "crossMinus";
    if (store.ReadOnly()) {
      std::cerr << "the settings store " << path << " is read-only: cannot press " << key << "\n";
      return kUnusable;
    }
    switch (Press(store, key, wait)) {
      case Pressed::Taken:
      case Pressed::Written:
        break;
      case Pressed::NotTaken:
        std::cerr << "the console has not taken " << key << " within " << (wait > 0 ? wait : kQueueSeconds) << " s\n";
        return kNotTaken;
      case Pressed::Failed:
        std::cerr << "cannot write " << key << " to the settings store " << path << "\n";
        return kUnusable;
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

}  // namespace

int main(int argc, char** argv) {
  return tools::GuardedMain("twindeck-remote", 1, [&] { return Run(argc, argv); });
}
