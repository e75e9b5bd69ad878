// twindeck-library: the console's music library from the command line, on the same file
// (library.db in the persistent folder). `scan` indexes the music folders now, `search` and `list`
// print tracks as tab-separated lines (path, title, artist, BPM, duration in seconds; a tab, line
// break or backslash in a path is written \t, \n, \r or \\), `history` prints the latest session's
// plays. Exit status: 0 done, 1 nothing found or some folder given could not be scanned, 2 usage
// error, 3 library not usable.
#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/store/settings_store.h"
#include "media/library/library_database.h"
#include "media/library/library_folders.h"
#include "media/library/library_scanner.h"
#include "media/library/track_list_export.h"
#include "tools/guarded_main.h"

namespace {

namespace fs = std::filesystem;

constexpr int kNothing = 1;
constexpr int kUsage = 2;
// Also the status when standard output cannot be written, for tracks as well as for the history.
constexpr int kUnusable = 3;

// The backslash is escaped too, so the text can be turned back without doubt: a real tab becomes
// \t, while a backslash followed by the letter t becomes \\t.
std::string EscapeField(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

// Fixed-point text with the given decimals: 127.5 with 2 gives 127.50. snprintf cuts anything
// longer than 31 characters instead of overrunning the buffer.
std::string Number(double value, int decimals) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

// A BPM of 0 or less leaves its column empty but keeps the tab, so the duration stays in fifth
// place. The flush brings out write errors before the stream is tested. An empty list prints
// nothing and counts as success.
bool PrintTracks(const std::vector<media::LibraryTrack>& tracks) {
  for (const auto& track : tracks)
    std::cout << EscapeField(track.path) << '\t' << track.title << '\t' << track.artist << '\t'
              << (track.bpm > 0 ? Number(track.bpm, 2) : "") << '\t' << Number(track.durationSeconds, 1) << '\n';
  std::cout.flush();
  return static_cast<bool>(std::cout);
}

// Takes the folders by value because an empty list is replaced by the default folders. Run has
// opened the settings store, if there is one, before calling this.
int Scan(media::LibraryDatabase& db, std::vector<std::string> folders) {
  int status = 0;
  if (folders.empty()) {
    folders = media::LibraryFolders();
    if (folders.empty()) {
      std::cerr << "twindeck-library: no music folder found; name one: twindeck-library scan DIR\n";
      return kNothing;
    }
  }
  std::vector<std::string> usable;
  for (const std::string& folder : folders) {
    std::error_code ec;
    // The error_code form returns false instead of throwing when the path cannot be examined. Such
    // a folder is reported and left out, the others are still scanned, and the status remembers
    // it.
    if (!fs::is_directory(folder, ec)) {
      std::cerr << "twindeck-library: " << folder << ": not a folder\n";
      status = kNothing;
    } else {
      usable.push_back(folder);
    }
  }
  auto last = std::chrono::steady_clock::now();
  // Prints progress at most about twice a second, except that the call with done equal to total
  // always prints. If calls come 200, 600 and 900 ms after the start, only the one at 600 prints,
  // and the next is due from 1100.
  const auto result = media::LibraryScanner(db).Scan(usable, {}, [&](std::int64_t done, std::int64_t total) {
    const auto now = std::chrono::steady_clock::now();
    if (done != total && now - last < std::chrono::milliseconds(500)) return;
    last = now;
    std::cerr << "Indexing " << done << " of " << total << '\n';
  });
  // The summary goes to standard error, like the progress, so scan itself puts nothing on standard
  // output.
  std::cerr << result.files << " files: " << result.added << " added, " << result.updated << " updated, "
            << result.removed << " removed, " << result.unchanged << " unchanged";
  if (result.failed > 0) std::cerr << ", " << result.failed << " files or folders could not be read (see above)";
  std::cerr << '\n';
  // An incomplete write outranks a folder that was not usable: the status is then 3, not 1.
  if (!result.stored) {
    std::cerr << "twindeck-library: the library could not be written completely\n";
    return kUnusable;
  }
  return status;
}

}  // namespace

namespace {

int Run(int argc, char** argv) {
  CLI::App app{
      "The Twin Deck music library: index the music folders, search and list tracks, print the history.\n"
      "Exit status: 0 done, 1 nothing found or a folder given could not be scanned, 2 usage error, 3 library not "
      "usable."};
  // Exactly one command is needed, which is why the end of Run can take history for granted.
  app.require_subcommand(1);
  std::string persistent;
  app.add_option("--persistent", persistent, "Folder of the library and settings (default: the console's)");

  auto* scan = app.add_subcommand("scan", "Index the music folders now (default: those the console indexes)");
  std::vector<std::string> folders;
  scan->add_option("DIR", folders, "Folders to index");

  auto* search = app.add_subcommand("search", "Tracks whose title, artist, album or genre words start so, best first");
  std::vector<std::string> words;
  search->add_option("TEXT", words, "What to look for")->required();

  auto* list = app.add_subcommand("list", "Every track in an order");
  std::string sortName = "title";
  bool descending = false;
  list->add_option("--sort", sortName, "bpm, title, artist, album, key, duration or added")
      ->check(CLI::IsMember({"bpm", "title", "artist", "album", "key", "duration", "added"}));
  list->add_flag("--desc", descending, "Highest first");

  std::int64_t limit = 0;
  // Both commands write to the same variable, which works because only one of them can be given.
  for (auto* command : {search, list})
    command->add_option("--limit", limit, "At most this many (default: all)")->check(CLI::NonNegativeNumber);

  auto* history = app.add_subcommand("history", "What was played in the latest session");
  bool csv = false;
  history->add_flag("--csv", csv, "As CSV with a header line");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? 0 : kUsage;
  }

  // Switched on before the library is opened, so that logged messages from opening and scanning
  // reach the user. The "see above" in the scan summary relies on it.
  engine::Log::SetEchoToStderr(true);
  const std::string folder = persistent.empty() ? engine::Paths::DefaultPersistentDataPath() : persistent;
  std::error_code ec;
  fs::create_directories(folder, ec);
  media::LibraryDatabase db;
  if (!db.Open((fs::path(folder) / media::LibraryDatabase::kFileName).string())) {
    std::cerr << "twindeck-library: cannot open the library in " << folder << '\n';
    return kUnusable;
  }
  // Not an error for the exit status: the command goes on with the rebuilt library.
  if (!db.MovedAside().empty())
    std::cerr << "twindeck-library: the library was damaged and is rebuilt; the old file is " << db.MovedAside()
              << '\n';

  if (*scan) {
    const std::string settings = (fs::path(folder) / "settings.db").string();
    // Opened only when the file exists, so that scanning a folder without settings does not try to
    // open a store that is not there.
    if (fs::exists(settings, ec)) engine::SettingsStore::Open(settings);
    // The status is kept in a variable so that the settings store is closed before Run returns,
    // whatever the scan gave.
    const int status = Scan(db, folders);
    engine::SettingsStore::Close();
    return status;
  }
  // The default 0 and an explicit --limit 0 both become -1, while 25 stays 25.
  const std::int64_t rows = limit > 0 ? limit : -1;  // SQLite's LIMIT -1: no limit
  if (*search || *list) {
    std::string text;
    // Joins the words with single spaces, so deep and house given separately search for "deep
    // house". For list there are no words and the text stays empty.
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    // Listing is a search with empty text and a chosen order. The sort name is dereferenced
    // without a check, so each name that the --sort option accepts must also be known to
    // LibrarySortFromName; add new ones in both places.
    const auto tracks = *search ? db.Find(text, media::LibrarySort::Relevance, false, 0, rows)
                                : db.Find("", *media::LibrarySortFromName(sortName), descending, 0, rows);
    // Tested before the empty case, so a failed output is not reported as nothing found.
    if (!PrintTracks(tracks)) return kUnusable;
    if (tracks.empty()) {
      std::cerr << (*search ? "twindeck-library: no track matches\n" : "twindeck-library: the library is empty\n");
      return kNothing;
    }
    return 0;
  }
  // Only history is left here. An empty history still goes through the formatter, and whatever
  // that returns is printed before the message and status 1.
  const auto entries = db.History();
  std::cout << (csv ? media::HistoryCsv(entries) : media::HistoryText(entries));
  std::cout.flush();
  if (!std::cout) return kUnusable;
  if (entries.empty()) {
    std::cerr << "twindeck-library: nothing played yet\n";
    return kNothing;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return tools::GuardedMain("twindeck-library", 1, [&] { return Run(argc, argv); });
}
