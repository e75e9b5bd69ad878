// One frame of a 300-widget interface at 1280 x 720 on the software renderer: 100 sprites,
// 60 labels, 20 buttons and a scroll list of 60 entries (sprite, label, button each). Reports the
// CPU time per frame and how many SVG rasterisations and text renders steady frames cost (0).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/bench_goals.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/paths.h"
#include "engine/core/quality_settings.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/drag_scroll_view.h"
#include "engine/ui/grid.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/sprite.h"
#include "engine/ui/sprite_cache.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_system.h"

namespace {

using engine::Node;

std::string MakeArtwork() {
  std::string pattern = (std::filesystem::temp_directory_path() / "twindeck-bench-XXXXXX").string();
  const char* dir = mkdtemp(pattern.data());
  const std::filesystem::path sprites = std::filesystem::path(dir ? dir : ".") / "Sprites";
  std::filesystem::create_directories(sprites);
  const char* colours[] = {"#e05050", "#50e050", "#5080e0", "#e0c050"};
  for (int i = 0; i < 4; ++i) {
    std::ofstream(sprites / ("Art" + std::to_string(i) + ".svg"))
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">"
        << "<rect x=\"2\" y=\"2\" width=\"60\" height=\"60\" rx=\"10\" fill=\"" << colours[i] << "\"/>"
        << "<circle cx=\"32\" cy=\"32\" r=\"18\" fill=\"#ffffff\" fill-opacity=\"0.5\"/></svg>";
  }
  return dir ? dir : ".";
}

engine::Sprite& AddSprite(Node& n, int art, float w, float h, int depth) {
  auto& s = n.AddComponent<engine::Sprite>();
  s.spriteName = "Art" + std::to_string(art % 4);
  s.SetSize(w, h);
  s.depth = depth;
  return s;
}

void BuildScene() {
  Node& root = Node::Create("UI Root");
  root.AddComponent<engine::UiRoot>();
  for (int i = 0; i < 100; ++i) {
    Node& n = Node::Create("Sprite " + std::to_string(i), &root);
    n.localPosition = {-600.f + (i % 20) * 40.f, 300.f - (i / 20) * 40.f};
    AddSprite(n, i, 36, 36, 0);
  }
  for (int i = 0; i < 60; ++i) {
    Node& n = Node::Create("Label " + std::to_string(i), &root);
    n.localPosition = {-560.f + (i % 6) * 120.f, 80.f - (i / 6) * 24.f};
    auto& l = n.AddComponent<engine::Label>();
    l.text = "Label " + std::to_string(i);
    l.fontSize = 18;
    l.SetSize(110, 22);
    l.depth = 1;
  }
  for (int i = 0; i < 20; ++i) {
    Node& n = Node::Create("Button " + std::to_string(i), &root);
    n.localPosition = {-560.f + (i % 10) * 64.f, -220.f - (i / 10) * 64.f};
    AddSprite(n, i, 56, 56, 0);
    n.AddComponent<engine::Button>();
  }
  Node& list = Node::Create("List", &root);
  list.localPosition = {400, 0};
  list.AddComponent<engine::ScrollView>().viewSize = {360, 600};
  Node& grid = Node::Create("Entries", &list);
  grid.localPosition = {0, 275};
  auto& g = grid.AddComponent<engine::Grid>();
  g.arrangement = engine::Grid::Arrangement::Vertical;
  g.cellHeight = 50;
  for (int i = 0; i < 60; ++i) {
    Node& e = Node::Create("Entry " + std::to_string(i), &grid);
    AddSprite(e, i, 340, 46, 2);
    e.AddComponent<engine::Button>();
    e.AddComponent<engine::DragScrollView>();
    Node& t = Node::Create("Text", &e);
    auto& l = t.AddComponent<engine::Label>();
    l.text = "Track " + std::to_string(i + 1);
    l.fontSize = 20;
    l.SetSize(300, 30);
    l.depth = 3;
  }
  g.Reposition();
}

struct Fixture {
  Fixture() {
    engine::Log::SetEchoToStderr(false);
    artwork = MakeArtwork();
    engine::Paths::SetDataPath(artwork);
    engine::EngineOptions o;
    o.headless = true;
    o.fixedFrameSeconds = 1.0 / 60.0;
    // The frame is what is measured: drawn even though nobody looks at it.
    o.drawHeadlessFrames = true;
    eng = std::make_unique<engine::Engine>(o);
    ui = &eng->AddSystem(std::make_unique<engine::UiSystem>());
    engine::SceneManager::SetBuildList({{"Bench", BuildScene}});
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
    return;
  }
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
  engine::Input::InjectPointerDown({1040, 360});
  f.eng->Frame();
  const long before = engine::SpriteCache::RasterisationCount();
  long frame = 0;
  for (auto _ : state) {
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
