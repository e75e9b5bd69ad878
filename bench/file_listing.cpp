// Listing a big folder in the file browser: the folder scan alone, and a whole listing (scan,
// filter and one entry per folder and file from the console's own browser template).
//   bench_file_listing                      Google Benchmark on a generated folder
//   bench_file_listing --make-folder DIR    writes FILES files and FOLDERS sub-folders into DIR
//   bench_file_listing --list DIR           one listing of DIR in the browser; prints
//                                           "seconds=... entries=... first_frame_ms=..."
//   bench_file_listing --frames DIR         the browser's frame (drawn, while scrolling) with
//                                           100, 10,000 and 100,000 files made under DIR, and the
//                                           longest frame while opening the 100,000-file folder
//                                           (and when its first rows and its whole list show),
//                                           and, without a goal, the frame over the real console;
//                                           exits 1 when a goal is missed (medians within 0.25 ms
//                                           of each other and at most 1 ms; opening at most 10 ms:
//                                           about twice a quiet core's figures)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app_runner.h"
#include "app/scenes/file_browser_template.h"
#include "app/scenes/scene_table.h"
#include "bench/console_bench.h"
#include "console/sound_pack.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/paths.h"
#include "engine/core/scene.h"
#include "engine/store/settings_store.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_system.h"
#include "media/folder_listing.h"
#include "media/ui_open_file_dialog_classic.h"
#include "shell/back_button.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 10000;
constexpr int kFolders = 200;

void MakeFolder(const fs::path& dir, int files, int folders, bool onlyTracks = false) {
  fs::create_directories(dir);
  for (int i = 0; i < folders; ++i) fs::create_directory(dir / ("folder " + std::to_string(i)));
  // Mostly tracks, some other files the filter drops.
  for (int i = 0; i < files; ++i) {
    const char* ext = i % 10 == 9 && !onlyTracks ? ".txt" : (i % 2 ? ".wav" : ".mp3");
    std::ofstream(dir / ("track " + std::to_string(i) + ext)) << "x";
  }
}

// A headless engine with the console's "UI Root" in the menu scene, so the browser has its parent
// and its back action a stack.
class BrowserHost {
 public:
  explicit BrowserHost(bool withUi, bool draw = false) {
    engine::Log::SetEchoToStderr(false);
    engine::EngineOptions options;
    options.headless = true;
    options.drawHeadlessFrames = draw;
    options.fixedFrameSeconds = 1.0 / 60.0;
    engine_ = std::make_unique<engine::Engine>(options);
    if (withUi) engine_->AddSystem(std::make_unique<engine::UiSystem>());
    // The console's scene sits where the back-button stack starts (its menu scene).
    std::vector<engine::SceneManager::Entry> scenes(shell::BackButton::menuScene + 1, {"Empty", [] {}});
    scenes.back() = {"Console", [this] {
                       root_ = &engine::Node::Create("UI Root");
                       root_->AddComponent<engine::UiRoot>();
                       root_->AddComponent<shell::BackButton>();
                     }};
    engine::SceneManager::SetBuildList(scenes);
    engine::SceneManager::LoadScene(shell::BackButton::menuScene);
    engine::SceneManager::ApplyPendingLoad();
    engine::Node& popup = engine::Node::Instantiate(app::FileBrowserTemplate(), root_);
    dialog_ = popup.GetComponent<media::UIOpenFileDialogClassic>();
    dialog_->listOnWorker = false;  // timed at once; the opening measurement turns it on
  }
  ~BrowserHost() {
    engine::SceneManager::UnloadAll();
    shell::BackButton::Forget();
  }
  media::UIOpenFileDialogClassic& dialog() { return *dialog_; }
  engine::Engine& engine() { return *engine_; }
  std::size_t EntryCount() const { return dialog_->ui_grid->childCount(); }

 private:
  std::unique_ptr<engine::Engine> engine_;
  engine::Node* root_ = nullptr;
  media::UIOpenFileDialogClassic* dialog_ = nullptr;
};

struct BenchFolder {
  BenchFolder() : path(fs::temp_directory_path() / ("twindeck-bench-listing-" + std::to_string(::getpid()))) {
    MakeFolder(path, kFiles, kFolders);
  }
  ~BenchFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path path;
};

BenchFolder& Folder() {
  static BenchFolder folder;
  return folder;
}

void BM_ScanFolder(benchmark::State& state) {
  const std::string dir = Folder().path.string();
  const auto accept = [](const std::string& p, std::uintmax_t) {
    return media::PathOperations::Extension(p) != ".txt";
  };
  for (auto _ : state) benchmark::DoNotOptimize(media::FolderListing::Read(dir, accept));
}
BENCHMARK(BM_ScanFolder)->Unit(benchmark::kMillisecond);

void BM_DirLoad(benchmark::State& state) {
  BrowserHost host(false);
  const std::string dir = Folder().path.string();
  for (auto _ : state) {
    host.dialog().DirLoad(dir);
    state.PauseTiming();
    host.engine().Frame();  // the replaced entries are destroyed at the end of a frame
    state.ResumeTiming();
  }
  state.counters["entries"] = static_cast<double>(host.EntryCount());
}
BENCHMARK(BM_DirLoad)->Unit(benchmark::kMillisecond);

double Ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// What a person meets: from a small folder into the big one, a few frames there, and back.
int ListOnce(const std::string& dir) {
  BrowserHost host(true);
  const std::string small = fs::path(dir).parent_path().string();
  host.engine().Frame();
  double best = 1e9, firstFrame = 0, steadyFrame = 0, back = 0, backFrame = 0;
  // The best of three, as the script takes the best of its ls runs.
  for (int i = 0; i < 3; ++i) {
    host.dialog().DirLoad(small);
    for (int f = 0; f < 3; ++f) host.engine().Frame();
    auto t = std::chrono::steady_clock::now();
    host.dialog().DirLoad(dir);
    best = std::min(best, Ms(t) / 1000);
    t = std::chrono::steady_clock::now();
    host.engine().Frame();
    firstFrame = Ms(t);
    for (int f = 0; f < 3; ++f) host.engine().Frame();
    t = std::chrono::steady_clock::now();
    host.engine().Frame();
    steadyFrame = Ms(t);
    t = std::chrono::steady_clock::now();
    host.dialog().DirLoad(small);
    back = Ms(t);
    t = std::chrono::steady_clock::now();
    host.engine().Frame();
    backFrame = Ms(t);
  }
  std::printf("seconds=%.4f first_frame_ms=%.1f steady_frame_ms=%.1f leave_ms=%.1f leave_frame_ms=%.1f\n", best,
              firstFrame, steadyFrame, back, backFrame);
  return 0;
}

struct FrameFigures {
  double medianMs = 0;
  double longestMs = 0;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Frames of the browser showing `dir`, scrolled a little further each frame as by a fling.
double ScrollingFrameMs(BrowserHost& host, const std::string& dir) {
  host.dialog().DirLoad(dir);
  for (int f = 0; f < 5; ++f) host.engine().Frame();
  std::vector<double> frames;
  for (int f = 0; f < 120; ++f) {
    host.dialog().scrollView->SetDragAmount(-1, static_cast<float>(f % 60) / 59.f);
    const auto t = std::chrono::steady_clock::now();
    host.engine().Frame();
    frames.push_back(Ms(t));
  }
  return Median(frames);
}

// The frames from a small folder into the big one: the one that starts the listing and those
// until it is complete; and how long after the tap the first rows and the whole list show.
struct Opening {
  double longestFrameMs = 0;
  double firstRowsMs = 0;
  double completeMs = 0;
  bool arrived = false;
};

Opening OpenBigFolder(BrowserHost& host, const std::string& small, const std::string& big) {
  host.dialog().listOnWorker = true;  // as the console's browser lists
  host.dialog().DirLoad(small);
  while (host.dialog().isListing()) host.engine().Frame();
  for (int f = 0; f < 3; ++f) host.engine().Frame();
  Opening out;
  const auto tap = std::chrono::steady_clock::now();
  host.dialog().DirLoad(big);  // what a tap on the folder's row does
  for (int after = 0; after < 3;) {
    const auto t = std::chrono::steady_clock::now();
    host.engine().Frame();
    out.longestFrameMs = std::max(out.longestFrameMs, Ms(t));
    if (out.firstRowsMs == 0 && host.dialog().currentFolder() == big && host.dialog().entries().size() > 1)
      out.firstRowsMs = Ms(tap);
    if (!host.dialog().isListing() && after++ == 0) out.completeMs = Ms(tap);
  }
  out.arrived = host.dialog().currentFolder() == big && host.dialog().entries().size() > 100000;
  host.dialog().listOnWorker = false;
  return out;
}

// The same scrolling frame with the browser opened over the real console (nothing playing), as
// the console's add-track buttons open it: the redrawn list lies over the console's artwork.
// Figure only; 0 when the console cannot be built.
double FrameOverConsoleMs(const std::string& folder) {
  const bench::TemporaryPersistentFolder persistent;
  if (!persistent.made()) return 0;
  double ms = 0;
  {
    const auto console = bench::OpenConsole(true);
    engine::Engine& engine = *console;
    for (int f = 0; f < 60; ++f) engine.Frame();
    engine::Node* root = engine::Node::Find("UI Root");
    auto* pack = root ? root->GetComponent<console::SoundPack>() : nullptr;
    if (pack) pack->ShowOpenFileDialog();
    engine::Node* popup = engine::Node::Find(console::SoundPack::kBrowserNode);
    auto* dialog = popup ? popup->GetComponent<media::UIOpenFileDialogClassic>() : nullptr;
    if (dialog) {
      for (int f = 0; f < 30; ++f) engine.Frame();  // opened
      dialog->DirLoad(folder);
      while (dialog->isListing()) engine.Frame();
      for (int f = 0; f < 5; ++f) engine.Frame();
      std::vector<double> frames;
      for (int f = 0; f < 120; ++f) {
        dialog->scrollView->SetDragAmount(-1, static_cast<float>(f % 60) / 59.f);
        const auto t = std::chrono::steady_clock::now();
        engine.Frame();
        frames.push_back(Ms(t));
      }
      ms = Median(frames);
    }
    engine::SceneManager::UnloadAll();
    shell::BackButton::Forget();
  }
  return ms;
}

int Frames(const fs::path& dir) {
  const int sizes[] = {100, 10000, 100000};
  for (const int n : sizes) MakeFolder(dir / std::to_string(n), n, 0, true);
  std::vector<double> medians;
  std::vector<double> longest, firstRows, complete;
  bool arrived = true;
  {
    BrowserHost host(true, true);
    host.engine().Frame();
    for (const int n : sizes) {
      const std::string folder = (dir / std::to_string(n)).string();
      std::vector<double> runs;
      for (int r = 0; r < 3; ++r) runs.push_back(ScrollingFrameMs(host, folder));
      medians.push_back(Median(runs));
      std::printf("browser frame, %d files (scrolling, drawn): %.3f ms median\n", n, medians.back());
    }
    for (int r = 0; r < 3; ++r) {
      const Opening o = OpenBigFolder(host, (dir / "100").string(), (dir / "100000").string());
      longest.push_back(o.longestFrameMs);
      firstRows.push_back(o.firstRowsMs);
      complete.push_back(o.completeMs);
      arrived = arrived && o.arrived;
    }
  }
  const double open = Median(longest);
  std::printf(
      "longest frame opening the 100000-file folder: %.1f ms (median of 3); first rows after %.1f ms, "
      "complete after %.1f ms\n",
      open, Median(firstRows), Median(complete));
  std::printf("browser frame over the idle console, 10000 files (scrolling, drawn): %.3f ms median (no goal)\n",
              FrameOverConsoleMs((dir / "10000").string()));
  const auto [lo, hi] = std::minmax_element(medians.begin(), medians.end());
  bool met = true;
  if (*hi - *lo > 0.25 || *hi > 1) {
    std::printf("browser frame: goal missed (within 0.25 ms of each other and <= 1 ms)\n");
    met = false;
  }
  if (!arrived) {
    std::printf("opening a 100000-file folder: the listing did not arrive whole\n");
    met = false;
  }
  if (open > 10) {
    std::printf("opening a 100000-file folder: goal missed (no frame over 10 ms)\n");
    met = false;
  }
  return met ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--make-folder") {
    const int files = std::getenv("FILES") ? std::atoi(std::getenv("FILES")) : kFiles;
    const int folders = std::getenv("FOLDERS") ? std::atoi(std::getenv("FOLDERS")) : kFolders;
    MakeFolder(argv[2], files, folders);
    return 0;
  }
  if (argc >= 3 && std::string(argv[1]) == "--list") return ListOnce(argv[2]);
  if (argc >= 3 && std::string(argv[1]) == "--frames") return Frames(argv[2]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
