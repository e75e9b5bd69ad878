// The house interstitial of the desktop services on the software renderer (1280 x 720, the
// shipped house set): frames from the showInterstitial call to the first frame whose picture is
// on screen (goal <= 2), and the resident set after 20 show-and-close rounds compared with the
// one before them, once the closed promo's textures have been released (goal within 1 MB).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/scene.h"
#include "engine/native/native_class.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_system.h"
#include "native/event_service.h"
#include "native/promo_overlay.h"

namespace {

bool g_missed = false;  // a goal was missed: the program exits with status 1

double RssMB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_InterstitialOverlay(benchmark::State& state) {
  engine::Log::SetEchoToStderr(false);
  engine::Paths::SetDataPath(std::string(TWINDECK_BENCH_DATA));
  for (auto _ : state) {
    engine::EngineOptions options;
    options.headless = true;
    options.fixedFrameSeconds = 1.0 / 60.0;
    engine::Engine engine(options);
    auto& ui = engine.AddSystem(std::make_unique<engine::UiSystem>());
    engine::SceneManager::SetBuildList({{"Bench", [] {}}});
    engine::SceneManager::LoadScene(0);
    engine::SceneManager::ApplyPendingLoad();
    auto service = native::EventService::Register();
    auto events = engine::NativeClass::Find(native::EventService::kClassName);
    events->CallStatic<bool>("setInterstitialDelay", std::int32_t{0});
    for (int i = 0; i < 3; ++i) engine.Frame();

    std::vector<engine::Rgba8> pixels;
    int w = 0, h = 0;
    ui.CapturePixels(pixels, w, h);
    const engine::Rgba8 before = pixels[static_cast<std::size_t>(h / 2) * w + w / 2];
    auto round = [&](bool measure) {
      events->CallStatic("showInterstitial");
      int frames = 0;
      for (; frames < 10;) {
        engine.Frame();
        ++frames;
        ui.CapturePixels(pixels, w, h);
        if (!(pixels[static_cast<std::size_t>(h / 2) * w + w / 2] == before)) break;
      }
      if (measure) {
        state.counters["frames_to_drawn"] = frames;
        if (frames > 2) g_missed = true;
        std::printf("showInterstitial to the first drawn overlay frame: %d frame(s) (goal <= 2)\n", frames);
      }
      service->ads().overlay()->Close();
      for (int i = 0; i < 4; ++i) engine.Frame();
    };
    round(true);
    const double rssBefore = RssMB();
    for (int i = 0; i < 20; ++i) round(false);
    const double rssAfter = RssMB();
    state.counters["rss_after_minus_before_MB"] = rssAfter - rssBefore;
    if (rssAfter - rssBefore > 1.0) g_missed = true;
    std::printf("RSS after 20 show/close rounds: %.2f MB, before them %.2f MB: %+.2f MB (goal within 1 MB)\n", rssAfter,
                rssBefore, rssAfter - rssBefore);
    engine::NativeClass::Unregister(native::EventService::kClassName);
  }
}
BENCHMARK(BM_InterstitialOverlay)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return g_missed ? 1 : 0;
}
