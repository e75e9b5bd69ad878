// The framework's logging and start-up costs:
//  - HandleLog with both console lists full (30 entries), distinct and repeated lines (goal <= 0.6 us);
//  - the log console's GUI pass with 30 lines in a 1280 x 720 offscreen window, CPU time of the
//    console's OnGUI per frame (goal <= 15 us), and the whole frame with the console shown and hidden;
//  - resident memory before and after a million lines through the console (goal: flat);
//  - frames from launch to the console scene through the plugin host, against opening the console
//    straight away (goal: at most 2 more).
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/app_runner.h"
#include "app/plugins/plugin_list.h"
#include "app/scenes/scene_table.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/paths.h"
#include "engine/core/scene.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_system.h"
#include "framework/custom_resources_manager.h"
#include "framework/plugin_registry.h"
#include "framework/velto_logger_console.h"
#include "framework/velto_parse_json_config.h"

namespace {

using framework::LogKind;
using framework::VeltoLogger;
using framework::VeltoLoggerConsole;

bool g_goalMissed = false;

void Miss(benchmark::State& state, const char* goal) {
  g_goalMissed = true;
  state.SkipWithError(goal);
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

long ResidentKb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * 4;
}

std::vector<std::string> Lines(int distinct) {
  std::vector<std::string> lines;
  for (int i = 0; i < distinct; ++i)
    lines.push_back("[2026-12-25 08:00:00] CustomResourceManager: a line of ordinary length, number " +
                    std::to_string(i));
  return lines;
}

void BM_HandleLogFullLists(benchmark::State& state) {
  VeltoLoggerConsole::ResetState();
  const auto lines = Lines(static_cast<int>(state.range(0)));
  for (int i = 0; i < 60; ++i) VeltoLogger::HandleLog(lines[i % lines.size()], "", LogKind::Info);
  std::size_t i = 0;
  long count = 0;
  const double t0 = ThreadCpuSeconds();
  for (auto _ : state) {
    VeltoLogger::HandleLog(lines[i], "", LogKind::Warning);
    if (++i == lines.size()) i = 0;
    ++count;
  }
  const double us = count ? (ThreadCpuSeconds() - t0) / static_cast<double>(count) * 1e6 : 0;
  state.counters["cpu_us_per_line"] = us;
  if (count >= 10000 && us > 0.6) Miss(state, "HandleLog above 0.6 us a line");
  VeltoLoggerConsole::ResetState();
}
// 45 distinct lines keep both lists turning over; 5 keep hitting collapsed entries.
BENCHMARK(BM_HandleLogFullLists)->Arg(45)->Arg(5);

void BM_MillionLinesMemory(benchmark::State& state) {
  VeltoLoggerConsole::ResetState();
  const auto lines = Lines(1000);
  long before = 0, after = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) VeltoLogger::HandleLog(lines[i], "", LogKind::Info);
    before = ResidentKb();
    for (int i = 0; i < 1'000'000; ++i) VeltoLogger::HandleLog(lines[i % 1000], "at frame", LogKind::Info);
    after = ResidentKb();
  }
  state.counters["rss_before_kb"] = static_cast<double>(before);
  state.counters["rss_after_kb"] = static_cast<double>(after);
  state.counters["rss_growth_kb"] = static_cast<double>(after - before);
  if (after - before > 1024) Miss(state, "memory grew by more than 1 MB over a million lines");
  VeltoLoggerConsole::ResetState();
}
BENCHMARK(BM_MillionLinesMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// The console with its OnGUI timed on the thread's CPU clock.
class TimedConsole : public VeltoLoggerConsole {
 public:
  double guiSeconds = 0;
  void OnGUI() override {
    const double t0 = ThreadCpuSeconds();
    VeltoLoggerConsole::OnGUI();
    guiSeconds += ThreadCpuSeconds() - t0;
  }
};

void BM_ConsoleGuiPass30Lines(benchmark::State& state) {
  const bool shown = state.range(0) != 0;
  engine::Log::SetEchoToStderr(false);
  VeltoLoggerConsole::ResetState();
  VeltoLoggerConsole::InstallLogTap();
  engine::EngineOptions o;
  o.headless = true;
  o.fixedFrameSeconds = 1.0 / 60.0;
  auto eng = std::make_unique<engine::Engine>(o);
  eng->AddSystem(std::make_unique<engine::UiSystem>());
  TimedConsole* console = nullptr;
  engine::SceneManager::SetBuildList({{"Bench", [&] {
                                         console = &engine::Node::Create("VeltoLogger").AddComponent<TimedConsole>();
                                         console->enableConsole = true;
                                       }}});
  engine::SceneManager::LoadScene(0);
  engine::SceneManager::ApplyPendingLoad();
  for (int i = 0; i < 30; ++i)
    VeltoLogger::HandleLog("Console line " + std::to_string(i) + (i % 3 ? " (warning)" : ""), "",
                           i % 3 ? LogKind::Warning : LogKind::Info);
  console->visible = shown;
  for (int i = 0; i < 5; ++i) eng->Frame();
  console->guiSeconds = 0;
  long frames = 0;
  for (auto _ : state) {
    eng->Frame();
    ++frames;
  }
  const double us = frames ? console->guiSeconds / static_cast<double>(frames) * 1e6 : 0;
  state.counters["console_ongui_us"] = us;
  if (frames >= 10 && us > 15) Miss(state, "the console's GUI pass above 15 us");
  eng.reset();
  VeltoLoggerConsole::ResetState();
}
BENCHMARK(BM_ConsoleGuiPass30Lines)->ArgName("shown")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Frames until the first scene after the bootstrap (the launch screen) is the active one, with
// the bootstrap scene first or without: what the host itself adds before the app shows.
void BM_FramesBeforeLaunch(benchmark::State& state) {
  const bool throughHost = state.range(0) != 0;
  engine::Log::SetEchoToStderr(false);
  long frames = 0;
  for (auto _ : state) {
    framework::CustomResourcesManager::ResetState();
    framework::VeltoParseJsonConfig::ResetState();
    VeltoLoggerConsole::ResetState();
    framework::PluginRegistry::Clear();
    app::RegisterPlugins();
    engine::EngineOptions o;
    o.headless = true;
    o.fixedFrameSeconds = 1.0 / 60.0;
    auto eng = std::make_unique<engine::Engine>(o);
    engine::SceneManager::SetBuildList(app::BuildSceneList());
    engine::SceneManager::LoadScene(throughHost ? 0 : 1);
    engine::SceneManager::ApplyPendingLoad();
    frames = 0;
    while (engine::SceneManager::ActiveSceneName() != "Launch" && frames < 100) {
      eng->Frame();
      ++frames;
    }
    eng.reset();
  }
  state.counters["frames_before_launch"] = static_cast<double>(frames);
  // Opening the launch screen straight away takes no frame; the host may add at most two.
  if (frames > 2) Miss(state, "the host adds more than 2 frames before the launch screen");
}
BENCHMARK(BM_FramesBeforeLaunch)->ArgName("host")->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The data folder beside the build holds the shipped configuration and the packs.
  engine::Paths::SetDataPath(engine::Paths::DefaultDataPath());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return g_goalMissed ? 1 : 0;
}
