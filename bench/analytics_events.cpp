// The analytics path on this desktop build:
//   - LogEvent with 8 keys on the main thread, through the live plugin, the Linux bridge, the
//     registered service and its queue (the writer thread stores meanwhile): per-call median and
//     p99. Goal: median <= 5 us, p99 <= 50 us.
//   - the writer thread storing queued rows in batches: events per second. Goal: >= 50,000.
//   - 10,000 stored events uploaded to a loopback endpoint in batches of 200. Goal: <= 2 s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analytics/event_manager.h"
#include "analytics/native_bridge.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/store/settings_store.h"
#include "engine/web/local_server.h"
#include "native/analytics_event_generator.h"
#include "native/analytics_service.h"
#include "native/analytics_uploader.h"
#include "native/analytics_writer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Carries a missed goal out of the benchmarks to main, which turns it into the exit code.
bool goalMissed = false;

void Check(benchmark::State& state, bool met, const char* goal) {
  if (met) return;
  goalMissed = true;
  state.SkipWithError(goal);
}

// A temporary folder that lives as long as the object. mkdtemp rewrites the X's in place, hence
// the writable string; if it fails, `path` stays empty.
struct Folder {
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "twindeck-bench-XXXXXX").string();
    if (const char* dir = mkdtemp(pattern.data())) path = dir;
  }
  ~Folder() {
    // The error_code overload reports failures without throwing a filesystem error out of the
    // destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string Database() const { return path + "/analytics.db"; }
  std::string path;
};

double Percentile(std::vector<double>& values, double fraction) {
  if (values.empty()) return 0;
  const auto index = static_cast<std::size_t>(fraction * double(values.size() - 1));
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
  return values[index];
}

void BM_LogEventEightKeys(benchmark::State& state) {
  engine::Log::SetEchoToStderr(false);
  // Declared first so that it is destroyed last, after the locals that use files inside it.
  Folder folder;
  auto store = std::make_shared<native::AnalyticsStore>();
  store->Open(folder.Database());
  // Consent is read from the settings file at every event, as the app does.
  engine::SettingsStore::Open(folder.path + "/settings.db");
  // Needs the settings store opened just above; both the writer and the generator are given
  // ConsentGiven as their check.
  engine::SettingsStore::SetInt(native::AnalyticsService::kConsentKey, 1);
  auto writer = std::make_shared<native::AnalyticsWriter>(store, native::AnalyticsService::ConsentGiven);
  writer->Start();
  // Registered before the scene creates the plugin, so the class name already has its
  // implementation when the plugin starts.
  engine::NativeClass::Register(
      native::AnalyticsEventGenerator::kClassName,
      std::make_shared<native::AnalyticsEventGenerator>(writer, native::AnalyticsService::ConsentGiven));
  engine::EngineOptions options;
  options.headless = true;
  options.fixedFrameSeconds = 1.0 / 60.0;
  auto engine = std::make_unique<engine::Engine>(options);
  engine::SceneManager::SetBuildList(
      {{"Console", [] { engine::Node::Create("Omnistat").AddComponent<Omnistat::EventManager>(); }}});
  engine::SceneManager::LoadScene(0);
  engine::SceneManager::ApplyPendingLoad();
  // Gives the plugin up to 30 frames, half a second of the fixed clock, to publish its instance.
  for (int i = 0; i < 30 && !Omnistat::EventManager::Instance; ++i) engine->Frame();
  if (!Omnistat::EventManager::Instance) state.SkipWithError("the plugin did not start (configuration missing?)");

  Omnistat::EventData data;
  for (int i = 0; i < 8; ++i) data.Set("key" + std::to_string(i), "value number " + std::to_string(i));
  // Built once outside the loop, so that making the optional and its copy of the data is not part
  // of the timed call.
  const std::optional<Omnistat::EventData> given = data;
  std::vector<double> micros;
  // Room for 1,048,576 samples, well above the 100,000 iterations, so the vector never reallocates
  // during the loop.
  micros.reserve(1 << 20);
  for (auto _ : state) {
    const auto t0 = Clock::now();
    Omnistat::EventManager::LogEvent("mix_saved", given);
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  const double median = Percentile(micros, 0.5), p99 = Percentile(micros, 0.99);
  state.counters["median_us"] = median;
  state.counters["p99_us"] = p99;
  Check(state, median <= 5 && p99 <= 50, "goal missed: median <= 5 us, p99 <= 50 us");
  // The engine goes first, taking the scene's plugin with it, while the writer and the registered
  // class still exist. The settings store closes last because the consent check reads from it.
  engine.reset();
  writer->Stop();
  engine::NativeClass::Unregister(native::AnalyticsEventGenerator::kClassName);
  Omnistat::NativeBridge::SetImplementation(nullptr);
  engine::SettingsStore::Close();
}
// With a fixed 100,000 calls, about 1,000 samples lie above the p99, so a few outliers cannot
// decide it.
BENCHMARK(BM_LogEventEightKeys)->Iterations(100000)->Unit(benchmark::kMicrosecond);

void BM_WriterStores(benchmark::State& state) {
  engine::Log::SetEchoToStderr(false);
  const int events = static_cast<int>(state.range(0));
  const std::string arguments = R"(["mix_saved", {"key0":"value number 0", "key1":"value number 1"}])";
  // Sums only the span from the first Enqueue to the end of Flush, apart from the benchmark's own
  // timer, and the goal is judged on this sum.
  Clock::duration storing{};
  for (auto _ : state) {
    state.PauseTiming();
    Folder folder;
    auto store = std::make_shared<native::AnalyticsStore>();
    store->Open(folder.Database());
    // Consent is a constant here, so this benchmark needs no settings store.
    native::AnalyticsWriter writer(store, [] { return true; });
    writer.Start();
    state.ResumeTiming();
    const auto t0 = Clock::now();
    for (int i = 0; i < events; ++i) writer.Enqueue({0, i, "session", "generateLogEvent", arguments});
    // Inside the timed span, so the rate covers storing the rows and not just queuing them; the
    // count below relies on it too.
    writer.Flush();
    storing += Clock::now() - t0;
    state.PauseTiming();
    // The expected count is capped at kMaxRows, the store's row limit, in case more events than
    // that are sent.
    if (store->Count() != std::min<std::int64_t>(events, native::AnalyticsStore::kMaxRows))
      state.SkipWithError("rows missing");
    writer.Stop();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * events);
  const double seconds = std::chrono::duration<double>(storing).count();
  // With 50,000 events per iteration, the goal allows one second on average for each.
  Check(state, double(state.iterations() * events) / seconds >= 50000, "goal missed: >= 50,000 events a second");
}
// Real time, because the storing happens on the writer's thread and the main thread's CPU time
// would leave it out.
BENCHMARK(BM_WriterStores)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One server answers for all iterations, while each iteration fills a fresh store, so every upload
// starts from the same 10,000 rows.
void BM_UploadTenThousand(benchmark::State& state) {
  engine::Log::SetEchoToStderr(false);
  web_test::LocalServer server;
  server.routes().Post("/events", [](const httplib::Request&, httplib::Response& response) { response.status = 200; });
  server.Start();
  for (auto _ : state) {
    state.PauseTiming();
    Folder folder;
    auto store = std::make_shared<native::AnalyticsStore>();
    store->Open(folder.Database());
    std::vector<native::AnalyticsRow> rows;
    for (int i = 0; i < 10000; ++i) rows.push_back({0, i, "session", "generateLogEvent", R"(["e", {"k":"v"}])"});
    // Written straight to the store, without a writer thread, before timing resumes.
    store->Append(rows);
    native::AnalyticsUploader uploader(
        store,
        [&] {
          return native::UploadSettings{true, server.Url("/events")};
        },
        [] { return true; });
    state.ResumeTiming();
    const auto t0 = Clock::now();
    // Repeats until a call reports something other than Sent. That may be an empty store or a
    // failed upload, and the row count below tells them apart.
    while (uploader.UploadOnce() == native::AnalyticsUploader::Outcome::Sent) {
    }
    // Checked in every iteration, so a single slow round misses the goal.
    Check(state, Clock::now() - t0 <= std::chrono::seconds(2), "goal missed: 10,000 events in <= 2 s");
    state.PauseTiming();
    if (store->Count() != 0) state.SkipWithError("rows left");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UploadTenThousand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

// Written out instead of using BENCHMARK_MAIN, so that a missed goal makes the process exit with
// 1.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return goalMissed ? 1 : 0;
}
