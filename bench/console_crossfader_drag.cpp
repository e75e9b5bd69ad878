// A 10 s drag of the console's crossfader (and, for the second half, of the left volume fader)
// on the real console scene with the settings in a real file: the main thread's wall-clock time
// per frame, where every synced write of the settings file shows. Frames step 1/60 s; each moves
// the slider a little, as a finger would. Reports the mean, the median and the 99th percentile and
// the published keys as another process reads them once the drag has settled. Goal: the drag costs
// the main thread at most 0.5 ms a frame on average and 0.1 ms at the median, and the companion
// reads the final values. Exits 1 when missed.
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/console_bench.h"
#include "bench/pin_to_one_core.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/ui/slider.h"

namespace {

constexpr int kFrames = 600;  // 10 s at 60 frames a second
constexpr double kGoalMeanMs = 0.5;
constexpr double kGoalMedianMs = 0.1;

double WallMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

engine::Slider* SliderNamed(const char* name) {
  engine::Node* node = engine::Node::Find(name);
  return node ? node->GetComponent<engine::Slider>() : nullptr;
}

}  // namespace

int main() {
  bench::PinToOneCore();
  engine::Log::SetEchoToStderr(false);
  const bench::TemporaryPersistentFolder persistent;
  if (!persistent.made()) {
    std::fprintf(stderr, "console_crossfader_drag: no temporary folder for the settings\n");
    return 1;
  }
  std::vector<double> frames;
  float lastCross = 0, lastFader = 0;
  {
    const auto console = bench::OpenConsole(false);
    engine::Engine& engine = *console;
    for (int i = 0; i < 60; ++i) engine.Frame();
    engine::Slider* cross = SliderNamed("CrossFade");
    engine::Slider* fader = SliderNamed("VolumeLeft");
    if (!fader) fader = SliderNamed("LeftVolume");
    if (!cross) {
      std::fprintf(stderr, "console_crossfader_drag: no crossfader\n");
      return 1;
    }
    for (int i = 0; i < kFrames; ++i) {
      const double t0 = WallMs();
      // There and back twice over the drag; the fader follows in the second half.
      lastCross = 0.5f + 0.5f * static_cast<float>(std::sin(i * 2 * M_PI * 2 / kFrames));
      cross->SetValue(lastCross);
      if (fader && i >= kFrames / 2) {
        lastFader = 0.2f + 0.8f * static_cast<float>(i - kFrames / 2) / (kFrames / 2);
        fader->SetValue(lastFader);
      }
      engine.Frame();
      frames.push_back(WallMs() - t0);
    }
    for (int i = 0; i < 30; ++i) engine.Frame();  // the drag settles
    // What a companion process reads from the file.
    engine::SettingsDatabase companion;
    if (!companion.Open(engine::SettingsStore::DefaultPath(), engine::SettingsDatabase::OnDamage::Refuse)) {
      std::fprintf(stderr, "console_crossfader_drag: the companion cannot open the settings\n");
      return 1;
    }
    const int state = companion.GetInt("crossFadeState", -1);
    const bool published = state == static_cast<int>(std::floor(lastCross * 10)) &&
                           std::fabs(companion.GetFloat("Right", -1) - lastCross) < 1e-4f;
    std::sort(frames.begin(), frames.end());
    double mean = 0;
    for (const double f : frames) mean += f / static_cast<double>(frames.size());
    const double median = frames[frames.size() / 2];
    const double tail = frames[frames.size() * 99 / 100];
    std::printf(
        "console crossfader drag, 10 s: main thread per frame %.3f ms mean, %.3f ms median, %.3f ms 99th "
        "percentile (goal: mean <= %.2f, median <= %.2f ms); companion reads crossFadeState %d, Right %.3f (%s)%s\n",
        mean, median, tail, kGoalMeanMs, kGoalMedianMs, state, companion.GetFloat("Right", -1),
        published ? "the final values" : "NOT the final values", fader ? "" : "; no volume fader found");
    if (!published || !fader || mean > kGoalMeanMs || median > kGoalMedianMs) {
      std::printf("console_crossfader_drag: goal missed\n");
      return 1;
    }
  }
  return 0;
}
