// The real console's frame, as the app builds it (headless, offscreen software renderer, fixed
// clock), with both decks playing: every frame drawn, as a window would while the platters spin.
// The idle frame (nothing playing, so nothing drawn) is reported beside it.
// Measured in CPU time of the frame loop's thread (the mixer runs on its own), pinned to one core
// (the first this process may run on), the median of several rounds. Goal: at most 0.5 ms. Exits 1
// when missed or the decks do not play.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app_runner.h"
#include "app/scenes/scene_table.h"
#include "bench/console_bench.h"
#include "bench/pin_to_one_core.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/paths.h"
#include "engine/core/scene.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_system.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 5;
constexpr int kFramesPerRound = 120;
constexpr double kGoalMs = 0.5;

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The median over rounds of each round's median frame CPU time.
double MedianFrameMs(engine::Engine& engine) {
  std::vector<double> rounds;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<double> frames;
    for (int i = 0; i < kFramesPerRound; ++i) {
      const double t0 = ThreadCpuMs();
      engine.Frame();
      frames.push_back(ThreadCpuMs() - t0);
    }
    rounds.push_back(Median(frames));
  }
  return Median(rounds);
}

}  // namespace

int main() {
  bench::PinToOneCore();
  engine::Log::SetEchoToStderr(false);
  const bench::TemporaryPersistentFolder persistent;
  if (!persistent.made()) {
    std::fprintf(stderr, "console_frame: no temporary folder for the settings\n");
    return 1;
  }

  double idle = 0, median = 0;
  bool played = true;
  {
    const auto console = bench::OpenConsole(true);  // the frame a window shows is what is measured
    engine::Engine& engine = *console;
    auto* ui = engine.GetSystem<engine::UiSystem>();
    for (int i = 0; i < 120; ++i) engine.Frame();  // start-up and the first decoding out of the way
    idle = MedianFrameMs(engine);
    std::string error;
    for (const char* play :
         {"\"UI Root/RightDeck/RightTransport/PlayBtn\"", "\"UI Root/LeftDeck/LeftTransport/PlayBtn\""})
      if (!ui || !ui->PlayScript(std::string("tap ") + play, error)) {
        std::fprintf(stderr, "console_frame: cannot tap %s: %s\n", play, error.c_str());
        played = false;
      } else {
        for (int i = 0; i < 30; ++i) engine.Frame();  // one tap at a time
      }
    for (const char* disk : {"RightDisk", "LeftDisk"}) {
      const engine::Node* node = engine::Node::Find(disk);
      const auto* voice = node ? node->GetComponent<engine::AudioVoice>() : nullptr;
      if (!voice || !voice->isPlaying()) {
        std::fprintf(stderr, "console_frame: %s does not play\n", disk);
        played = false;
      }
    }
    median = MedianFrameMs(engine);
  }

  std::printf(
      "console frame, both decks playing, drawn: %.3f ms CPU median of %d rounds (goal <= %.1f ms); idle: %.3f ms\n",
      median, kRounds, kGoalMs, idle);
  if (!played || median > kGoalMs) {
    std::printf("console_frame: goal missed\n");
    return 1;
  }
  return 0;
}
