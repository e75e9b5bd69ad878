// One frame of a 300-widget interface at 1280 x 720 on the software renderer: 100 sprites,
// 60 labels, 20 buttons and a scroll list of 60 entries (sprite, label, button each). Reports the
// CPU time per frame and how many SVG rasterisations and text renders steady frames cost (0).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_goals.h"
#include "bench/ui_frame_scene.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/paths.h"
#include "engine/core/quality_settings.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/ui/sprite_cache.h"
#include "engine/ui/ui_system.h"

namespace {

struct Fixture {
  Fixture() {
    engine::Log::SetEchoToStderr(false);
    artwork = ui_frame_scene::MakeArtwork();
    engine::Paths::SetDataPath(artwork);
    engine::EngineOptions o;
    o.headless = true;
    o.fixedFrameSeconds = 1.0 / 60.0;
    // The frame is what is measured: drawn even though nobody looks at it.
    o.drawHeadlessFrames = true;
    eng = std::make_unique<engine::Engine>(o);
    ui = &eng->AddSystem(std::make_unique<engine::UiSystem>());
    engine::SceneManager::SetBuildList({{"Bench", ui_frame_scene::BuildScene}});
    engine::SceneManager::LoadScene(0);
    engine::SceneManager::ApplyPendingLoad();
    for (int i = 0; i < 3; ++i) eng->Frame();
  }
  ~Fixture() {
    eng.reset();
    std::error_code ec;
    std::filesystem::remove_all(artwork, ec);
  }
  std::string artwork;
  std::unique_ptr<engine::Engine> eng;
  engine::UiSystem* ui = nullptr;
};

void BM_UiFrame300Widgets(benchmark::State& state) {
  Fixture f;
  if (!f.ui->hasScreen()) {
    state.SkipWithError("no offscreen video driver");
    // SkipWithError only marks the run as failed; without the return the code below would go on.
    return;
  }
  // The counter is a running total, so the cost of the loop is the difference from this reading.
  const long before = engine::SpriteCache::RasterisationCount();
  for (auto _ : state) f.eng->Frame();
  state.counters["svg_rasterisations_per_frame"] =
      static_cast<double>(engine::SpriteCache::RasterisationCount() - before) / state.iterations();
}
BENCHMARK(BM_UiFrame300Widgets)->Unit(benchmark::kMillisecond);

// The same frame while a finger drags the list up and down (content moves, hits are tested).
void BM_UiFrameWhileScrolling(benchmark::State& state) {
  Fixture f;
  if (!f.ui->hasScreen()) {
    state.SkipWithError("no offscreen video driver");
    return;
  }
  // The middle of the list, counted from the centre of the screen at one unit a pixel: 640 + 400 =
  // 1040 and 720 / 2 = 360. The frame that follows handles the press before the first move
  // arrives.
  engine::Input::InjectPointerDown({1040, 360});
  f.eng->Frame();
  const long before = engine::SpriteCache::RasterisationCount();
  long frame = 0;
  for (auto _ : state) {
    // The increment in the condition is complete before either branch reads `frame`, so both see
    // the new value: the first pass gives 360 + 200 * 1 / 30 = 366.7, the 31st 360 + 200 * 29 / 30
    // = 553.3. The pattern repeats every 60 passes and y stays within 360 to 560. The cast keeps
    // the division by 30 from being an integer one.
    const float y = 360.f + 200.f * static_cast<float>((frame++ / 30) % 2 == 0 ? (frame % 30) : 30 - frame % 30) / 30;
    engine::Input::InjectPointerMove({1040, y});
    f.eng->Frame();
  }
  state.counters["svg_rasterisations_per_frame"] =
      static_cast<double>(engine::SpriteCache::RasterisationCount() - before) / state.iterations();
}
BENCHMARK(BM_UiFrameWhileScrolling)->Unit(benchmark::kMillisecond);

// The plain frame at texture limit 1 (Low-tier artwork): the textures it holds against limit 0.
void BM_UiFrameAtTextureLimit1(benchmark::State& state) {
  Fixture f;
  if (!f.ui->hasScreen()) {
    state.SkipWithError("no offscreen video driver");
    return;
  }
  // Set explicitly, and followed by a frame, so that the full-size figure comes from a scene drawn
  // at limit 0.
  engine::QualitySettings::SetMasterTextureLimit(0);
  f.eng->Frame();
  const double fullBytes = static_cast<double>(engine::SpriteCache::TextureBytes());
  engine::QualitySettings::SetMasterTextureLimit(1);
  f.eng->Frame();
  // Read after the frame that drew the scene: the frames after it draw nothing (nothing changes),
  // and textures left undrawn for long enough are released.
  const double lowBytes = static_cast<double>(engine::SpriteCache::TextureBytes());
  for (auto _ : state) f.eng->Frame();
  state.counters["texture_mib_limit0"] = fullBytes / (1 << 20);
  state.counters["texture_mib_limit1"] = lowBytes / (1 << 20);
  state.counters["texture_memory_ratio"] = lowBytes / fullBytes;
  // The limit is global and outlives this fixture, so it is put back for whatever runs next.
  engine::QualitySettings::SetMasterTextureLimit(0);
}
BENCHMARK(BM_UiFrameAtTextureLimit1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  BenchGoals goals;
  if (!goals.RunBenchmarks(argc, argv)) return 2;
  for (const char* row : {"BM_UiFrame300Widgets", "BM_UiFrameWhileScrolling"}) {
    goals.AtMost(row, std::string(row) + ", ms CPU", goals.CpuSeconds(row) * 1e3, 0.07);
    goals.AtMost(row, std::string(row) + ", SVG rasterisations a frame",
                 goals.Counter(row, "svg_rasterisations_per_frame"), 0);
  }
  goals.AtMost("BM_UiFrameAtTextureLimit1", "texture memory at limit 1 against limit 0",
               goals.Counter("BM_UiFrameAtTextureLimit1", "texture_memory_ratio"), 0.30);
  return goals.Finish();
}
