// twindeck-analytics: shows and clears the local analytics store that the console fills (only with
// the user's consent). Looking never changes the file, and a missing store is never created.
// Exit status: 0 done, 2 usage error, 3 store missing, damaged or not changeable, 4 output not
// written (the message says how far it got).
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/error_text.h"
#include "native/analytics_store.h"
#include "tools/guarded_main.h"

namespace {

constexpr int kUsage = 2;
constexpr int kUnusable = 3;
constexpr int kOutputFailed = 4;

// Hands back the status it was given, so a caller can report a problem and leave in one return
// statement.
int Fail(int status, const std::string& message) {
  std::fprintf(stderr, "twindeck-analytics: %s\n", message.c_str());
  return status;
}

// Standard output with every write checked: a full disk or a closed pipe is reported, not ignored.
class Output {
 public:
  // The first failure sticks: later calls write nothing and return false, so Reason names the
  // original cause. An empty text still prints its newline, because fwrite then returns 0, which
  // equals the size. True means that stdio took the line, not that it has left the buffer.
  bool Line(const std::string& text) {
    if (error_ == 0 &&
        (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fputc('\n', stdout) == EOF))
      error_ = errno ? errno : EIO;
    return error_ == 0;
  }
  // Call this after the last Line, since buffered text may meet its write error only at the flush.
  // After an earlier failure it flushes nothing and returns false again.
  bool Finish() {
    if (error_ == 0 && std::fflush(stdout) != 0) error_ = errno ? errno : EIO;
    return error_ == 0;
  }
  std::string Reason() const { return engine::ErrorText(error_); }

 private:
  // The errno of the first failure, 0 while all went well. EIO stands in when errno is 0, so that
  // a failure cannot pass for success.
  int error_ = 0;
};

// Turns the end of the output into the exit status. The count is of the lines meant to be printed,
// not of those that got through.
int Written(Output& out, std::size_t lines, const char* what) {
  if (out.Finish()) return 0;
  return Fail(kOutputFailed, std::string("writing the ") + what + " failed (" + out.Reason() + "); " +
                                 std::to_string(lines) + " lines may be incomplete or missing");
}

}  // namespace

namespace {

int Run(int argc, char** argv) {
  CLI::App app{
      "Shows and clears the Twin Deck analytics store.\n"
      "Exit status: 0 done, 2 usage error, 3 store missing, damaged or not changeable, 4 output not written."};
  app.require_subcommand(0, 1);
  // Lets the parser collect unknown words instead of failing on them. The check of remaining(true)
  // after parsing, which looks into the subcommands too, depends on this and names the first such
  // word.
  app.allow_extras();
  std::string file;
  app.add_option("--file", file, "Store file (default: analytics.db in the persistent data folder)");
  std::int64_t limit = 0;
  auto* list = app.add_subcommand("list",
                                  "Print the stored events, oldest first: id, UTC time, session, method, "
                                  "arguments, separated by tabs");
  // The validator sees the raw text before it becomes a number. Refusing a leading minus keeps the
  // later cast to size_t from turning -1 into a huge count.
  list->add_option("--limit", limit, "At most this many (the oldest)")
      ->check(CLI::Validator(
          [](const std::string& text) { return text.rfind('-', 0) == 0 ? "must not be negative" : ""; }, "N >= 0"));
  auto* stats = app.add_subcommand("stats",
                                   "Print the number of events and sessions, the time span and a count "
                                   "per method");
  auto* exporter = app.add_subcommand("export", "Print the stored events");
  bool jsonl = false;
  // The flag's value is not read again: required() already makes the parse fail without it.
  exporter->add_flag("--jsonl", jsonl, "One JSON object per line (the only format)")->required();
  auto* clear = app.add_subcommand("clear", "Delete every stored event");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // app.exit prints the help or the error and returns 0 for --help. The library's various error
    // codes all become 2.
    return app.exit(error) == 0 ? 0 : kUsage;
  }
  if (const auto extra = app.remaining(true); !extra.empty())
    return Fail(kUsage, "unknown command or argument: " + extra.front());
  if (app.get_subcommands().empty()) return Fail(kUsage, "name a command: list, stats, export or clear");

  // A store that fails says why on standard error itself ("[error] AnalyticsStore: ...").
  const std::string path = file.empty() ? native::AnalyticsStore::DefaultPath() : file;
  native::AnalyticsStore store;
  // Clearing is the one command that changes the store, so the others open it read-only.
  const auto access = clear->parsed() ? engine::SqlDatabase::Access::Existing : engine::SqlDatabase::Access::ReadOnly;
  if (!store.Open(path, access)) return kUnusable;
  if (const std::string damage = store.Damage(); !damage.empty())
    return Fail(kUnusable, path + " is damaged: " + damage);

  Output out;
  if (list->parsed() || exporter->parsed()) {
    // Tells a failed read from an empty store: no rows with ok set prints nothing and ends with 0.
    bool ok = false;
    const auto rows = store.Oldest(list->parsed() ? static_cast<std::size_t>(limit) : 0, &ok);
    if (!ok) return kUnusable;
    for (const auto& row : rows) {
      const std::string line = list->parsed() ? std::to_string(row.id) + '\t' + native::UtcTimeText(row.timeMs) + '\t' +
                                                    row.session + '\t' + row.method + '\t' + row.arguments
                                              : native::RowJson(row);
      // Stopping is enough here, because out remembers the error and Written reports it.
      if (!out.Line(line)) break;
    }
    return Written(out, rows.size(), list->parsed() ? "list" : "export");
  }
  if (stats->parsed()) {
    const auto s = store.Stats();
    if (!s.ok) return kUnusable;
    std::vector<std::string> lines = {"events\t" + std::to_string(s.rows), "sessions\t" + std::to_string(s.sessions)};
    // Without events there is no first or last time, so both lines are left out. A store with 3
    // events, 2 sessions and 2 methods gives 2 + 2 + 2 = 6 lines.
    if (s.rows > 0) {
      lines.push_back("first\t" + native::UtcTimeText(s.firstTimeMs));
      lines.push_back("last\t" + native::UtcTimeText(s.lastTimeMs));
    }
    for (const auto& [method, count] : s.perMethod) lines.push_back(method + '\t' + std::to_string(count));
    for (const auto& line : lines)
      if (!out.Line(line)) break;
    return Written(out, lines.size(), "statistics");
  }
  // Only clear gets here: a missing command was refused above, and the other three have returned.
  return store.Clear() ? 0 : kUnusable;
}

}  // namespace

int main(int argc, char** argv) {
  return tools::GuardedMain("twindeck-analytics", 1, [&] { return Run(argc, argv); });
}
