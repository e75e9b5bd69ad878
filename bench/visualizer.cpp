// The spectrum visualizer's work per frame with 100 bars (goal: at most 6 us, about twice a
// quiet core's figure): two 128-bin spectrum reads of the whole output, the peak hold over 128
// bins and the bars, in the line and grid layouts, with a tone playing through the audio engine.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "bench/bench_goals.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/ui/sprite.h"
#include "media/visualizer_init.h"

namespace {

// Argument 0 measures the line layout, 1 the grid. Only Update is timed: the scene, the tone and
// the rendered output are prepared once before the loop, so every iteration works on the same
// audio.
void BM_VisualizerFrame(benchmark::State& state) {
  engine::Log::SetEchoToStderr(false);
  engine::EngineOptions options;
  options.headless = true;
  options.fixedFrameSeconds = 1.0 / 60;
  engine::Engine eng(options);
  engine::AudioSystemOptions audioOptions;
  audioOptions.mode = engine::AudioDeviceMode::Manual;
  auto& audio = eng.AddSystem(std::make_unique<engine::AudioSystem>(audioOptions));
  // Null until the scene builder below has run, which happens by the end of ApplyPendingLoad.
  media::VisualizerInit* vis = nullptr;
  const bool grid = state.range(0) != 0;
  // The builder captures locals by reference, so it may run only while this call is on the stack.
  // Each run registers its own builder before loading.
  engine::SceneManager::SetBuildList(
      {{"Bench", [&] {
          auto& root = engine::Node::Create("Visualizer");
          auto& frame = engine::Node::Create("Visualizer_BG", &root);
          frame.AddComponent<engine::Sprite>().SetSize(600, 200);
          engine::Node::Create("Visualizer_element", &frame).AddComponent<engine::Sprite>();
          vis = &root.AddComponent<media::VisualizerInit>();
          vis->C_down = {0, 0.5f, 1, 0.6f};
          vis->C_up = {1, 0.3f, 0, 1};
          vis->V_dark = 0.4f;
          vis->isVerticalColor = !grid;
          vis->V_xnum = 100;
          vis->V_ynum = grid ? 10 : 1;
          vis->V_max_freq = 1;
          vis->Obj_aud_list = &root;
          auto& deck = engine::Node::Create("Deck").AddComponent<engine::AudioVoice>();
          std::vector<float> tone(44100 * 2);
          // i / 2 is the frame index, so both channels get the same value: samples 4 and 5 are
          // both frame 2. The clip is one second long and holds 1000 whole cycles, so the loop
          // joins without a jump.
          for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = 0.5f * float(std::sin(2 * std::numbers::pi * 1000 * double(i / 2) / 44100));
          deck.SetClip(engine::SoundClip::CreateFloat("tone", std::move(tone), 2, 44100));
          deck.SetLoop(true);
          deck.Play();
        }}});
  engine::SceneManager::LoadScene(0);
  engine::SceneManager::ApplyPendingLoad();
  eng.Frame();
  eng.Frame();
  std::vector<float> out(1024 * 2);
  // The length counts stereo frames: 1024 of them fill the 2048 floats of out.
  audio.RenderOffline(out.data(), 1024);
  for (auto _ : state) {
    vis->Update();
    // Marks the result as used, so that the compiler cannot drop the work being timed.
    benchmark::DoNotOptimize(vis->total.data());
  }
  state.SetLabel(grid ? "grid, 100 bars of 10 cells" : "lines, 100 bars");
  // Unloads while eng, a local, still exists; vis must not be used after this.
  engine::SceneManager::UnloadAll();
}
BENCHMARK(BM_VisualizerFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  BenchGoals goals;
  if (!goals.RunBenchmarks(argc, argv)) return 2;
  // The suffixes are the Arg values. Seconds times 1e3 are milliseconds, so 0.0000045 s becomes
  // 0.0045 and meets the limit of 0.006.
  for (const char* row : {"BM_VisualizerFrame/0", "BM_VisualizerFrame/1"})
    goals.AtMost(row, std::string(row) + ", ms CPU", goals.CpuSeconds(row) * 1e3, 0.006);
  return goals.Finish();
}
