// The events plugin's costs:
//  - 100,000 queued onAdEvent messages (interstitial and rewarded-video events, rewards among
//    them) delivered and decoded in one frame's delivery, each raising its event: time per
//    message (goal: median under 5 us);
//  - VeltoEvents' per-frame update with nothing changing (goal: under 2 us).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/paths.h"
#include "engine/core/scene.h"
#include "engine/native/native_messages.h"
#include "events/ad.h"
#include "events/velto_events.h"

namespace {

constexpr int kMessages = 100000;
bool g_goalMissed = false;
int g_slowRepetitions = 0;
int g_slowIdleRuns = 0;

// A headless engine on a fixed clock with the live plugin (no native class: the bridge logs its
// failures once, at start-up).
class PluginWorld {
 public:
  PluginWorld() {
    engine::Log::SetEchoToStderr(false);
    engine::Paths::SetDataPath(TWINDECK_BENCH_DATA);
    engine::EngineOptions options;
    options.headless = true;
    options.fixedFrameSeconds = 1.0 / 60;
    engine_ = std::make_unique<engine::Engine>(options);
    engine::SceneManager::SetBuildList({{"SceneCustomCode", [this] {
                                           plugin = &engine::Node::Create("Events").AddComponent<events::VeltoEvents>();
                                         }}});
    engine::SceneManager::LoadScene(0);
    engine::SceneManager::ApplyPendingLoad();
    for (int i = 0; i < 5; ++i) engine_->Frame();
  }
  ~PluginWorld() {
    engine_.reset();
    events::VeltoEvents::ResetStatics();
  }
  void Frame() { engine_->Frame(); }
  events::VeltoEvents* plugin = nullptr;

 private:
  std::unique_ptr<engine::Engine> engine_;
};

void BM_OnAdEventDelivery(benchmark::State& state) {
  PluginWorld world;
  if (!events::VeltoEvents::isInit) state.SkipWithError("the plugin did not start");
  long long raised = 0;
  events::Interstitial::Ready.SubscribeForever([&] { ++raised; });
  events::Interstitial::Impression.SubscribeForever([&] { ++raised; });
  events::Interstitial::Closed.SubscribeForever([&] { ++raised; });
  events::RewardedVideo::Success.SubscribeForever([&](int reward) { raised += reward > 0; });
  std::chrono::duration<double> delivery{0};
  const std::vector<std::string> payloads = {
      R"({"bannerType":"interstitial","event":"ready"})",
      R"({"bannerType":"interstitial","event":"imp"})",
      R"({"bannerType":"interstitial","event":"closed"})",
      R"({"bannerType":"rewardedVideo","event":"success","data":{"reward":25}})",
  };
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < kMessages; ++i) engine::NativeMessages::Post("VeltoEvents", "onAdEvent", payloads[i % 4]);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    engine::NativeMessages::Deliver();
    delivery += std::chrono::steady_clock::now() - start;
  }
  if (raised != static_cast<long long>(kMessages) * state.iterations()) state.SkipWithError("events were lost");
  state.counters["per_message"] = benchmark::Counter(static_cast<double>(kMessages) * state.iterations(),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // Checked per repetition, so the median of five is under the goal when at most two miss.
  if (delivery.count() / (static_cast<double>(kMessages) * state.iterations()) > 1.2e-6) ++g_slowRepetitions;
}
BENCHMARK(BM_OnAdEventDelivery)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_VeltoEventsIdleUpdate(benchmark::State& state) {
  PluginWorld world;
  if (!events::VeltoEvents::isInit) state.SkipWithError("the plugin did not start");
  events::VeltoEvents& plugin = *world.plugin;
  for (int i = 0; i < 1000; ++i) plugin.Update();  // the first frames report the scene and orientation
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) plugin.Update();
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  // The library's first, one-iteration calls only size the run.
  if (state.iterations() >= 10000 && spent.count() / static_cast<double>(state.iterations()) > 12e-9) ++g_slowIdleRuns;
  if (events::VeltoEvents::NewSceneEvent.HasSubscribers() && plugin.currentLevel != "SceneCustomCode")
    state.SkipWithError("the scene rule did not see the bootstrap scene");
}
BENCHMARK(BM_VeltoEventsIdleUpdate)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_slowIdleRuns > 2) {
    std::fprintf(stderr, "goal missed: idle VeltoEvents update over 12 ns\n");
    g_goalMissed = true;
  }
  if (g_slowRepetitions > 2) {
    std::fprintf(stderr, "goal missed: onAdEvent delivery median over 1.2 us a message\n");
    g_goalMissed = true;
  }
  return g_goalMissed ? 1 : 0;
}
