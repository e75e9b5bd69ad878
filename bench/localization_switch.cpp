// The interface language at run time: a lookup of one key, and a language change under 120 bound
// labels with the shipped tables (the labels' texts set at once, then the first frame drawn in the
// new language, which renders every text again; to Japanese it also switches the font). The
// goal: a change costs at most about twice what it costs on a quiet core (4 ms to German, 20 ms
// to Japanese, where the font changes), far below a stall.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_goals.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/paths.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/json/json_value.h"
#include "engine/ui/label.h"
#include "engine/ui/localization.h"
#include "engine/ui/localize.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_system.h"

namespace {

std::vector<std::string> ShippedKeys() {
  std::vector<std::string> keys;
  engine::JsonValue table;
  if (engine::JsonValue::Parse(engine::Resources::LoadText("Localization/EN.json").value_or(""), table))
    for (const auto& [key, text] : table.Members()) keys.push_back(key);
  return keys;
}

struct Fixture {
  Fixture() {
    engine::Log::SetEchoToStderr(false);
    engine::Paths::SetDataPath(TWINDECK_BENCH_DATA);
    engine::Localization::Reset();
    keys = ShippedKeys();
    engine::EngineOptions o;
    o.headless = true;
    o.fixedFrameSeconds = 1.0 / 60.0;
    o.drawHeadlessFrames = true;
    eng = std::make_unique<engine::Engine>(o);
    ui = &eng->AddSystem(std::make_unique<engine::UiSystem>());
    engine::SceneManager::SetBuildList({{"Bench", [this] {
                                           engine::Node& root = engine::Node::Create("UI Root");
                                           root.AddComponent<engine::UiRoot>();
                                           for (int i = 0; i < 120; ++i) {
                                             engine::Node& n = engine::Node::Create("Label", &root);
                                             n.localPosition = {-450.f + 300.f * (i % 4), 340.f - 5.8f * i};
                                             auto& l = n.AddComponent<engine::Label>();
                                             l.fontSize = 16;
                                             l.SetSize(280, 22);
                                             l.text = "x";
                                             engine::Localize::Bind(l, keys[i % keys.size()]);
                                           }
                                         }}});
    engine::SceneManager::LoadScene(0);
    engine::SceneManager::ApplyPendingLoad();
    for (int i = 0; i < 3; ++i) eng->Frame();
  }
  ~Fixture() {
    eng.reset();
    engine::Localization::Reset();
  }
  std::vector<std::string> keys;
  std::unique_ptr<engine::Engine> eng;
  engine::UiSystem* ui = nullptr;
};

void BM_LookupOneKey(benchmark::State& state) {
  engine::Log::SetEchoToStderr(false);
  engine::Paths::SetDataPath(TWINDECK_BENCH_DATA);
  engine::Localization::Reset();
  engine::Localization::SetLanguage("DE");
  for (auto _ : state) benchmark::DoNotOptimize(engine::Localization::Get("launch.inscription", "built-in"));
  engine::Localization::Reset();
}
BENCHMARK(BM_LookupOneKey);

// One iteration: a change of language and the first frame drawn after it.
void BM_ChangeLanguageAndDraw(benchmark::State& state, std::vector<std::string> languages) {
  Fixture f;
  if (!f.ui->hasScreen()) {
    state.SkipWithError("no offscreen video driver");
    return;
  }
  std::size_t next = 0;
  for (auto _ : state) {
    engine::Localization::SetLanguage(languages[next++ % languages.size()]);
    f.eng->Frame();
  }
}
BENCHMARK_CAPTURE(BM_ChangeLanguageAndDraw, GermanEnglish, std::vector<std::string>{"DE", "EN"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ChangeLanguageAndDraw, JapaneseEnglish, std::vector<std::string>{"JP", "EN"})
    ->Unit(benchmark::kMillisecond);

// A steady frame of the same labels, for comparison.
void BM_SteadyFrame(benchmark::State& state) {
  Fixture f;
  if (!f.ui->hasScreen()) {
    state.SkipWithError("no offscreen video driver");
    return;
  }
  for (auto _ : state) f.eng->Frame();
}
BENCHMARK(BM_SteadyFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  BenchGoals goals;
  if (!goals.RunBenchmarks(argc, argv)) return 2;
  // About twice the figures of a quiet core: the font switch to Japanese renders every text anew.
  const std::pair<const char*, double> rows[] = {{"BM_ChangeLanguageAndDraw/GermanEnglish", 4},
                                                 {"BM_ChangeLanguageAndDraw/JapaneseEnglish", 20}};
  for (const auto& [row, goalMs] : rows)
    goals.AtMost(row, std::string(row) + ", ms", goals.RealSeconds(row) * 1e3, goalMs);
  return goals.Finish();
}
