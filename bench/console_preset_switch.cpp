// The console scene as the app builds it, with the build's sound packs, stepped frame by frame on
// the wall clock as a window runs it (headless, pinned to two cores by default, as on the CI
// machines). A fixed frame clock would make the switch decode within its frame, for repeatable
// scripted runs, which is not what a user waits through:
//   - start-up: building the console with preset 1 decoded up to the end of its first frame;
//   - memory: peak resident size with preset 1 loaded, and the resident size once the switches
//     have come back to it, against 1.3 x its songs' 16-bit PCM size (frames x channels x 2
//     bytes) + 80 MB;
//   - preset switch: "PresetBtn" tapped twelve times through the input path while a deck plays,
//     each time until the new songs are swapped in; every frame's wall time is measured.
//     Goal: no frame longer than 40 ms (about twice the worst on a quiet machine).
// Options: --cores N (0: every core), --pcm-bytes (print preset 1's PCM size and exit, for
// bench/console_startup.sh). Exits 1 when a goal is missed.
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/app_runner.h"
#include "app/scenes/scene_table.h"
#include "console/sound_pack.h"
#include "engine/audio/clip_folder_load.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/paths.h"
#include "engine/core/scene.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_system.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kMB = 1e6;
constexpr double kFrameGoalMs = 40;
constexpr double kMemoryFactor = 1.3;
constexpr double kMemoryExtraMB = 80;
constexpr int kSwitches = 12;
constexpr int kSettleFrames = 30;  // after each swap, so the playlists' re-layout is measured too

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double PeakRssMB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) * 1024.0 / kMB;
}

double CurrentRssMB() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / kMB;
}

// Keeps this process (and the decoding workers it starts) on the first `cores` allowed CPUs.
int PinToCores(int cores) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 0;
  if (cores <= 0) return CPU_COUNT(&allowed);
  cpu_set_t chosen;
  CPU_ZERO(&chosen);
  int n = 0;
  for (int cpu = 0; cpu < CPU_SETSIZE && n < cores; ++cpu)
    if (CPU_ISSET(cpu, &allowed)) {
      CPU_SET(cpu, &chosen);
      ++n;
    }
  return sched_setaffinity(0, sizeof chosen, &chosen) == 0 ? n : CPU_COUNT(&allowed);
}

size_t Pcm16Bytes(const std::vector<engine::SoundClipPtr>& clips) {
  size_t bytes = 0;
  for (const auto& clip : clips)
    if (clip) bytes += clip->samples() * size_t(clip->channels()) * 2;
  return bytes;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct TempFolder {
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "twindeck-bench-XXXXXX").string();
    if (const char* dir = mkdtemp(pattern.data())) path = dir;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
  std::string path;
};

class Bench {
 public:
  Bench() {
    engine::Log::SetEchoToStderr(false);
    engine::Paths::SetPersistentDataPath(persistent_.path);
    engine::SettingsStore::Open(engine::SettingsStore::DefaultPath());
    engine::EngineOptions options;
    options.headless = true;
    engine_ = std::make_unique<engine::Engine>(options);
    app::InstallSystems(*engine_);
    ui_ = engine_->GetSystem<engine::UiSystem>();
    engine::SceneManager::SetBuildList(app::BuildSceneList());
  }
  ~Bench() {
    engine_.reset();
    engine::SettingsStore::Close();
  }

  // Builds the console and draws its first frame; returns the wall time in ms.
  double Start() {
    const auto t0 = Clock::now();
    engine::SceneManager::LoadScene("Console");
    engine::SceneManager::ApplyPendingLoad();
    engine_->Frame();
    const double ms = Ms(Clock::now() - t0);
    engine::Node* root = engine::Node::Find("UI Root");
    pack_ = root ? root->GetComponent<console::SoundPack>() : nullptr;
    return ms;
  }

  double Frame() {
    const auto t0 = Clock::now();
    engine_->Frame();
    return Ms(Clock::now() - t0);
  }

  bool Tap(const std::string& node) {
    std::string error;
    if (ui_ && ui_->PlayScript("tap " + node, error)) return true;
    std::fprintf(stderr, "console_preset_switch: cannot tap %s: %s\n", node.c_str(), error.c_str());
    return false;
  }

  console::SoundPack* pack() const { return pack_; }

 private:
  TempFolder persistent_;
  std::unique_ptr<engine::Engine> engine_;
  engine::UiSystem* ui_ = nullptr;
  console::SoundPack* pack_ = nullptr;
};

int PrintPcmBytes() {
  engine::Log::SetEchoToStderr(false);
  const auto clips = engine::LoadAllClips(console::SoundPack::PresetFolder(1));
  std::printf("%zu\n", Pcm16Bytes(clips));
  return clips.empty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  int cores = 2;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--pcm-bytes")) return PrintPcmBytes();
    if (!std::strcmp(argv[i], "--cores") && i + 1 < argc) {
      cores = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: %s [--cores N] [--pcm-bytes]\n", argv[0]);
      return 2;
    }
  }
  const int pinned = PinToCores(cores);

  Bench bench;
  const double startMs = bench.Start();
  console::SoundPack* pack = bench.pack();
  if (!pack || pack->songs->empty()) {
    std::fprintf(stderr, "console_preset_switch: no songs in %s under %s (build the demo packs)\n",
                 console::SoundPack::PresetFolder(1).c_str(), engine::Paths::DataPath().c_str());
    return 1;
  }
  const size_t songCount = pack->songs->size();
  const double pcmMB = double(Pcm16Bytes(*pack->songs)) / kMB;
  const double memoryGoalMB = kMemoryFactor * pcmMB + kMemoryExtraMB;

  // Steady frames with a deck playing: the baseline a switch is compared with.
  bench.Tap("PlayBtn");
  for (int i = 0; i < 10; ++i) bench.Frame();
  std::vector<double> steady;
  for (int i = 0; i < 120; ++i) steady.push_back(bench.Frame());
  const double peakPreset1MB = PeakRssMB();

  // Each switch: the tap's two frames (the release starts the decoding), the frames while the
  // workers decode, the frame that swaps the songs in, and the frames after it.
  std::vector<double> all, tapping, decoding, swapping, after, latencies;
  bool stuck = false;
  for (int s = 0; s < kSwitches && !stuck; ++s) {
    if (!bench.Tap("PresetBtn")) return 1;
    const auto tapped = Clock::now();
    tapping.push_back(bench.Frame());
    tapping.push_back(bench.Frame());
    for (;;) {
      const double ms = bench.Frame();
      if (!pack->isChangingPreset()) {
        swapping.push_back(ms);
        break;
      }
      decoding.push_back(ms);
      if (Clock::now() - tapped > std::chrono::seconds(60)) {
        stuck = true;
        break;
      }
    }
    latencies.push_back(Ms(Clock::now() - tapped));
    for (int i = 0; i < kSettleFrames; ++i) after.push_back(bench.Frame());
  }
  for (const auto* v : {&tapping, &decoding, &swapping, &after}) all.insert(all.end(), v->begin(), v->end());
  const double backOnPreset1MB = CurrentRssMB();
  const auto worst = [](const std::vector<double>& v) {
    return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
  };
  const double worstSwitch = worst(all);

  std::printf("console_preset_switch: %d cores, preset 1: %zu songs, %.1f MB of 16-bit PCM\n", pinned, songCount,
              pcmMB);
  std::printf("  start-up to the first drawn console frame (in process): %.0f ms\n", startMs);
  std::printf(
      "  peak RSS with preset 1 loaded: %.1f MB at start, %.1f MB back on it after %d switches (goal <= 1.3 x %.1f + "
      "80 = %.1f MB)\n",
      peakPreset1MB, backOnPreset1MB, kSwitches, pcmMB, memoryGoalMB);
  std::printf("  peak RSS over the switches (two presets while one decodes): %.1f MB\n", PeakRssMB());
  std::printf("  steady frames while a deck plays: median %.2f ms, worst %.2f ms\n", Median(steady), worst(steady));
  std::printf("  %d preset switches, %zu frames: median %.2f ms, worst %.2f ms (goal <= %.0f ms)\n", kSwitches,
              all.size(), Median(all), worstSwitch, kFrameGoalMs);
  std::printf("    worst frame: tap %.2f, decoding %.2f, swap %.2f, after the swap %.2f ms\n", worst(tapping),
              worst(decoding), worst(swapping), worst(after));
  std::printf("    tap to new songs: median %.0f ms, worst %.0f ms\n", Median(latencies), worst(latencies));
  if (stuck) std::printf("console_preset_switch: a preset switch never finished\n");
  const bool met = !stuck && pack->currentPreset() == 1 && worstSwitch <= kFrameGoalMs &&
                   peakPreset1MB <= memoryGoalMB && backOnPreset1MB <= memoryGoalMB;
  if (!met) std::printf("console_preset_switch: goal missed\n");
  return met ? 0 : 1;
}
