// Per-frame cost of the settings store: the mailbox reads every frame, and the synced writes that
// sliders cause, against a plain SQLite upsert with synchronous=NORMAL as the peer.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "engine/store/settings_database.h"

namespace {

namespace fs = std::filesystem;

// The keys one pass of BM_MailboxFrame takes: nine, so an iteration there costs nine TakeInt
// calls, not one.
const char* const kMailbox[] = {"playL", "nextL", "prevL",     "playR",     "nextR",
                                "prevR", "synh",  "crossPlus", "crossMinus"};

// A scratch directory that lasts as long as the object. The process id is the whole difference in
// its name, so two Folders alive at once in one process would share files, and the first to go
// would delete them for both. Declare it before the store: locals are destroyed in reverse order,
// so the store goes before its files are removed.
class Folder {
 public:
  Folder() : path_(fs::temp_directory_path() / ("twindeck-bench-store-" + std::to_string(::getpid()))) {
    fs::create_directories(path_);
  }
  ~Folder() {
    // The error_code overload reports failure without throwing; an exception leaving a destructor
    // would end the program.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string File(const char* name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

void BM_GetIntPresent(benchmark::State& state) {
  Folder folder;
  engine::SettingsDatabase store;
  store.Open(folder.File("settings.db"));
  store.SetInt("playR", 0);
  for (auto _ : state) benchmark::DoNotOptimize(store.GetInt("playR"));
}
BENCHMARK(BM_GetIntPresent);

// The key is never written here, and the Folder of the benchmark before took its database with it,
// so every read looks for an absent row.
void BM_GetIntMissing(benchmark::State& state) {
  Folder folder;
  engine::SettingsDatabase store;
  store.Open(folder.File("settings.db"));
  for (auto _ : state) benchmark::DoNotOptimize(store.GetInt("playR"));
}
BENCHMARK(BM_GetIntMissing);

// One frame of the remote-control mailbox with nothing pressed.
void BM_MailboxFrame(benchmark::State& state) {
  Folder folder;
  engine::SettingsDatabase store;
  store.Open(folder.File("settings.db"));
  for (const char* key : kMailbox) store.SetInt(key, 0);
  for (auto _ : state) {
    for (const char* key : kMailbox) benchmark::DoNotOptimize(store.TakeInt(key));
  }
}
BENCHMARK(BM_MailboxFrame);

// A press arrives and is taken: two synced commits.
void BM_PressAndTake(benchmark::State& state) {
  Folder folder;
  engine::SettingsDatabase store;
  store.Open(folder.File("settings.db"));
  for (auto _ : state) {
    store.SetInt("playR", 1);
    benchmark::DoNotOptimize(store.TakeInt("playR"));
  }
}
BENCHMARK(BM_PressAndTake)->Unit(benchmark::kMicrosecond);

void BM_SetFloatChanged(benchmark::State& state) {
  Folder folder;
  engine::SettingsDatabase store;
  store.Open(folder.File("settings.db"));
  float value = 0.0f;
  // The value grows on each pass, so the store is handed a new number every time;
  // BM_SetFloatUnchanged repeats 0.5 for the contrast.
  for (auto _ : state) store.SetFloat("volumeLeft", value += 0.001f);
}
BENCHMARK(BM_SetFloatChanged)->Unit(benchmark::kMicrosecond);

void BM_SetFloatUnchanged(benchmark::State& state) {
  Folder folder;
  engine::SettingsDatabase store;
  store.Open(folder.File("settings.db"));
  for (auto _ : state) store.SetFloat("volumeLeft", 0.5f);
}
BENCHMARK(BM_SetFloatUnchanged);

// The peer: the same upsert through SQLite directly, with state.range(0) as the synchronous level
// (1 NORMAL, 2 FULL).
void BM_PeerUpsert(benchmark::State& state) {
  Folder folder;
  sqlite3* db = nullptr;
  sqlite3_open(folder.File("peer.db").c_str(), &db);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  const std::string sync = "PRAGMA synchronous=" + std::to_string(state.range(0));
  sqlite3_exec(db, sync.c_str(), nullptr, nullptr, nullptr);
  sqlite3_exec(db, "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)", nullptr, nullptr,
               nullptr);
  sqlite3_stmt* upsert = nullptr;
  // Prepared once, so the loop does not time SQL parsing. The first step inserts the row and the
  // later ones take the conflict branch and update it.
  sqlite3_prepare_v2(db,
                     "INSERT INTO settings (key, type, value) VALUES ('volumeLeft', 'float', ?1) "
                     "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value",
                     -1, &upsert, nullptr);
  double value = 0.0;
  for (auto _ : state) {
    sqlite3_bind_double(upsert, 1, value += 0.001);
    // No transaction is open, so each step commits by itself.
    sqlite3_step(upsert);
    // A stepped statement must be reset before the next pass can bind to it.
    sqlite3_reset(upsert);
  }
  // Finalized first, because sqlite3_close refuses a connection that still has statements.
  sqlite3_finalize(upsert);
  sqlite3_close(db);
}
BENCHMARK(BM_PeerUpsert)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  engine::Log::SetEchoToStderr(false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
