// Listing a big folder in the file browser: the folder scan alone, and a whole listing (scan,
// filter and one entry per folder and file from the console's own browser template).
//   bench_file_listing                      Google Benchmark on a generated folder
//   bench_file_listing --make-folder DIR    writes FILES files and FOLDERS sub-folders into DIR
//   bench_file_listing --list DIR           one listing of DIR in the browser; prints
//                                           "seconds=... entries=... first_frame_ms=..."
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/scenes/file_browser_template.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/ui/ui_system.h"
#include "media/folder_listing.h"
#include "media/ui_open_file_dialog_classic.h"
#include "shell/back_button.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 10000;
constexpr int kFolders = 200;

void MakeFolder(const fs::path& dir, int files, int folders) {
  fs::create_directories(dir);
  for (int i = 0; i < folders; ++i) fs::create_directory(dir / ("folder " + std::to_string(i)));
  // Mostly tracks, some other files the filter drops.
  for (int i = 0; i < files; ++i) {
    const char* ext = i % 10 == 9 ? ".txt" : (i % 2 ? ".wav" : ".mp3");
    std::ofstream(dir / ("track " + std::to_string(i) + ext)) << "x";
  }
}

// A headless engine with the console's "UI Root" in the menu scene, so the browser has its parent
// and its back action a stack.
class BrowserHost {
 public:
  explicit BrowserHost(bool withUi) {
    engine::Log::SetEchoToStderr(false);
    engine::EngineOptions options;
    options.headless = true;
    options.fixedFrameSeconds = 1.0 / 60.0;
    engine_ = std::make_unique<engine::Engine>(options);
    if (withUi) engine_->AddSystem(std::make_unique<engine::UiSystem>());
    engine::SceneManager::SetBuildList({{"Boot", [] {}}, {"Console", [this] {
                                                            root_ = &engine::Node::Create("UI Root");
                                                            root_->AddComponent<shell::BackButton>();
                                                          }}});
    engine::SceneManager::LoadScene(1);
    engine::SceneManager::ApplyPendingLoad();
    engine::Node& popup = engine::Node::Instantiate(app::FileBrowserTemplate(), root_);
    dialog_ = popup.GetComponent<media::UIOpenFileDialogClassic>();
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

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--make-folder") {
    const int files = std::getenv("FILES") ? std::atoi(std::getenv("FILES")) : kFiles;
    const int folders = std::getenv("FOLDERS") ? std::atoi(std::getenv("FOLDERS")) : kFolders;
    MakeFolder(argv[2], files, folders);
    return 0;
  }
  if (argc >= 3 && std::string(argv[1]) == "--list") return ListOnce(argv[2]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
