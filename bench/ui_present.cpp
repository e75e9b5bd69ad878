// Presenting a frame in a real window (X11, a virtual display: the program runs itself under
// xvfb-run when no display is set): the 300-widget interface of bench_ui_frame with one label
// changing every frame, SDL's opengl renderer (llvmpipe on a machine without a GPU) presenting
// only the changed areas without a swap, the same renderer copying and swapping the whole
// window every frame, and the software renderer presenting the changed areas. CPU time of the
// whole process per frame (llvmpipe draws on threads of its own). After each run the window as
// the X server holds it is compared with the interface drawn whole: a present that leaves a
// stale or torn area shows as pixels that differ.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_goals.h"
#include "bench/ui_frame_scene.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/paths.h"
#include "engine/core/scene.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_system.h"
#include "support/x_window_pixels.h"

namespace {

void BM_PresentChangingLabel(benchmark::State& state, const char* renderer, bool onlyChanges) {
  engine::Log::SetEchoToStderr(false);
  const std::string artwork = ui_frame_scene::MakeArtwork();
  engine::Paths::SetDataPath(artwork);
  {
    engine::EngineOptions o;
    o.renderer = renderer;
    o.audioBackend = "null";
    o.fixedFrameSeconds = 1.0 / 60.0;  // every frame drawn, no waiting for the display
    engine::Engine eng(o);
    auto& ui = eng.AddSystem(std::make_unique<engine::UiSystem>());
    ui.presentOnlyChanges = onlyChanges;
    engine::SceneManager::SetBuildList({{"Bench", ui_frame_scene::BuildScene}});
    engine::SceneManager::LoadScene(0);
    engine::SceneManager::ApplyPendingLoad();
    for (int i = 0; i < 3; ++i) eng.Frame();
    engine::Node* node = engine::Node::Find("Label 7");
    auto* label = node ? node->GetComponent<engine::Label>() : nullptr;
    if (!ui.hasScreen() || !label) {
      state.SkipWithError("no window");
    } else {
      long frame = 0;
      for (auto _ : state) {
        label->text = "Count " + std::to_string(frame++);
        eng.Frame();
      }
      state.counters["drawn_frames"] = double(ui.drawnFrames());
      // Drawing the whole interface again changes only the back buffer, not what is shown.
      std::vector<engine::Rgba8> whole;
      int width = 0, height = 0;
      state.counters["pixels_differing"] = ui.CapturePixels(whole, width, height)
                                               ? double(testing_support::ShownPixelsDiffering(whole, width, height))
                                               : -1.0;
    }
  }
  engine::SceneManager::UnloadAll();
  std::error_code ec;
  std::filesystem::remove_all(artwork, ec);
}
BENCHMARK_CAPTURE(BM_PresentChangingLabel, gl_changed_areas, "opengl", true)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PresentChangingLabel, gl_whole_window, "opengl", false)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PresentChangingLabel, software_changed_areas, "software", true)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY")) {
    std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                            const_cast<char*>("-screen 0 1280x720x24")};
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    ::execvp("xvfb-run", args.data());
    std::perror("bench_ui_present: xvfb-run");
    return 2;
  }
  BenchGoals goals;
  if (!goals.RunBenchmarks(argc, argv)) return 2;
  const std::string partial = "BM_PresentChangingLabel/gl_changed_areas",
                    whole = "BM_PresentChangingLabel/gl_whole_window",
                    software = "BM_PresentChangingLabel/software_changed_areas";
  for (const std::string& row : {partial, whole, software})
    goals.AtMost(row, row + ", pixels of the window differing from the interface",
                 goals.Counter(row, "pixels_differing"), 0);
  goals.AtMost(partial, "GL presenting the changed areas against the whole window, CPU",
               goals.CpuSeconds(partial) / goals.CpuSeconds(whole), 0.5);
  return goals.Finish();
}
