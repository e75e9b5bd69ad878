// twindeck-analytics: shows and clears the local analytics store that the console fills (only with
// the user's consent). Exit status: 0 done, 2 usage error, 3 store not usable.
#include <CLI/CLI.hpp>
#include <iostream>
#include <string>

#include "native/analytics_store.h"

namespace {

// Everything CLI11 rejects ends in this one status, whatever code the library itself would give.
constexpr int kUsage = 2;
// Covers two cases: the store does not open, or clear fails on an open store.
constexpr int kUnusable = 3;

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Shows and clears the Twin Deck analytics store.\n"
      "Exit status: 0 done, 2 usage error, 3 store not usable."};
  // Exactly one subcommand must be given, so one branch of the chain at the end always runs.
  app.require_subcommand(1);
  // Lets --file also stand after the subcommand, as in "list --file x.db".
  app.fallthrough();
  std::string file;
  app.add_option("--file", file, "Store file (default: analytics.db in the persistent data folder)");
  std::size_t limit = 0;
  auto* list = app.add_subcommand("list",
                                  "Print the stored events, oldest first: id, UTC time, session, method, "
                                  "arguments, separated by tabs");
  list->add_option("--limit", limit, "At most this many (the oldest)");
  auto* stats = app.add_subcommand("stats",
                                   "Print the number of events and sessions, the time span and a count "
                                   "per method");
  auto* exporter = app.add_subcommand("export", "Print the stored events");
  bool jsonl = false;
  // Because the flag is required, a bare "export" is a usage error and the export branch need not
  // look at jsonl.
  exporter->add_flag("--jsonl", jsonl, "One JSON object per line (the only format)")->required();
  auto* clear = app.add_subcommand("clear", "Delete every stored event");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // exit() prints the help or the error message. It returns 0 for --help, which stays 0; the
    // library's other codes become 2.
    return app.exit(error) == 0 ? 0 : kUsage;
  }

  native::AnalyticsStore store;
  // Opened only after parsing, so --help and usage errors never touch a store.
  if (!store.Open(file.empty() ? native::AnalyticsStore::DefaultPath() : file)) return kUnusable;

  if (list->parsed()) {
    for (const auto& row : store.Oldest(limit)) {
      std::cout << row.id << '\t' << native::UtcTimeText(row.timeMs) << '\t' << row.session << '\t' << row.method
                << '\t' << row.arguments << "\n";
    }
  } else if (stats->parsed()) {
    const auto s = store.Stats();
    std::cout << "events\t" << s.rows << "\nsessions\t" << s.sessions << "\n";
    // An empty store has no first or last time, so both lines are left out; the two counts are
    // still printed as 0.
    if (s.rows > 0) {
      std::cout << "first\t" << native::UtcTimeText(s.firstTimeMs) << "\nlast\t" << native::UtcTimeText(s.lastTimeMs)
                << "\n";
    }
    for (const auto& [method, count] : s.perMethod) std::cout << method << '\t' << count << "\n";
  } else if (exporter->parsed()) {
    for (const auto& row : store.Oldest()) std::cout << native::RowJson(row) << "\n";
  } else if (clear->parsed()) {
    if (!store.Clear()) return kUnusable;
  }
  return 0;
}
