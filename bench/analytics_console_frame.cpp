// The console scene as the app builds it (headless, fixed clock, one core), its frame time with
// and without the analytics plugin's test generator sending ten events a second through the
// Linux bridge into the store (consent given). Rounds alternate so drift hits both alike.
// Goal: the generator's median frame within 10 % of the plain one. Exits 1 when missed.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analytics/event_manager.h"
#include "app/app_runner.h"
#include "app/scenes/scene_table.h"
#include "bench/console_bench.h"
#include "bench/pin_to_one_core.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/paths.h"
#include "engine/core/scene.h"
#include "engine/store/settings_store.h"
#include "native/analytics_service.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 6;
constexpr int kFramesPerRound = 200;
constexpr double kGoalRatio = 1.10;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main() {
  bench::PinToOneCore();
  engine::Log::SetEchoToStderr(false);
  const bench::TemporaryPersistentFolder persistent;
  if (!persistent.made()) {
    std::fprintf(stderr, "analytics_console_frame: no temporary folder for the settings\n");
    return 1;
  }
  engine::SettingsStore::SetInt(native::AnalyticsService::kConsentKey, 1);
  native::AnalyticsService analytics;
  analytics.Start();

  std::vector<double> plain, generating;
  {
    const auto console = bench::OpenConsole(false);
    engine::Engine& engine = *console;
    auto& plugin = engine::Node::Create("Omnistat").AddComponent<Omnistat::EventManager>();
    for (int i = 0; i < 300; ++i) engine.Frame();  // start-up and the first decoding out of the way
    if (Omnistat::EventManager::Instance != &plugin) {
      std::fprintf(stderr, "analytics_console_frame: the plugin did not start\n");
      return 1;
    }
    for (int round = 0; round < kRounds; ++round) {
      const bool generate = round % 2 == 1;
      if (generate)
        plugin.GenerateEventsStart();
      else
        plugin.GenerateEventsStop();
      auto& out = generate ? generating : plain;
      for (int i = 0; i < kFramesPerRound; ++i) {
        const auto t0 = Clock::now();
        engine.Frame();
        out.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      }
    }
  }
  analytics.writer().Flush();
  const auto stored = analytics.store().Count();
  analytics.Stop();

  const double a = Median(plain), b = Median(generating);
  const double ratio = a > 0 ? b / a : 0;
  std::printf("console frame median: %.3f ms plain, %.3f ms with the generator (%.3f x); %lld events stored\n", a, b,
              ratio, static_cast<long long>(stored));
  return ratio <= kGoalRatio && stored > 0 ? 0 : 1;
}
