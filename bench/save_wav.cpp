// Saving a mix recording to WAV: conversion and writing over frames in a headless engine, with
// the longest frame of the save reported (goal: at most 50 ms). With "--raw IN --out OUT" it
// saves the raw 32-bit float stereo samples of IN once and prints the time and the longest
// frame, for bench/save_wav_vs_sox.sh; "--make-raw OUT SECONDS" writes such a file.
#include "media/save_wav.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "bench/bench_goals.h"
#include "engine/audio/sound_clip.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct SaveRun {
  double seconds = 0;
  double maxFrameMs = 0;
  long frames = 0;
};

// One save of `clip` to `path` in an engine of its own, frame after frame without pacing.
SaveRun RunSave(const engine::SoundClipPtr& clip, const std::string& path) {
  engine::Log::SetEchoToStderr(false);
  engine::EngineOptions options;
  options.headless = true;
  options.fixedFrameSeconds = 1.0 / 60;
  engine::Engine eng(options);
  media::SaveWav* saver = nullptr;
  engine::SceneManager::SetBuildList({{"Bench", [&] {
                                         auto& root = engine::Node::Create("UI Root");
                                         saver = &root.AddComponent<media::SaveWav>();
                                       }}});
  engine::SceneManager::LoadScene(0);
  engine::SceneManager::ApplyPendingLoad();
  eng.Frame();
  SaveRun run;
  saver->Save(clip, path);
  const auto start = Clock::now();
  while (saver->saving()) {
    const auto f0 = Clock::now();
    eng.Frame();
    run.maxFrameMs = std::max(run.maxFrameMs, std::chrono::duration<double, std::milli>(Clock::now() - f0).count());
    ++run.frames;
  }
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  engine::SceneManager::UnloadAll();
  return run;
}

// Stereo frames [first, first + frames) of a two-tone test signal.
std::vector<float> Signal(size_t frames, size_t first = 0) {
  std::vector<float> data(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    const double t = double(first + i) / 44100;
    data[2 * i] = float(0.6 * std::sin(2 * std::numbers::pi * 440 * t) + 0.3 * std::sin(2 * std::numbers::pi * 97 * t));
    data[2 * i + 1] = float(0.7 * std::sin(2 * std::numbers::pi * 660 * t));
  }
  return data;
}

void BM_SaveRecording(benchmark::State& state) {
  const auto clip = engine::SoundClip::CreateFloat("recorded", Signal(size_t(state.range(0)) * 44100), 2, 44100);
  const std::string path =
      (fs::temp_directory_path() / ("twindeck-bench-save-" + std::to_string(::getpid()) + ".wav")).string();
  double maxFrame = 0;
  long frames = 0;
  for (auto _ : state) {
    fs::remove(path);
    const SaveRun run = RunSave(clip, path);
    maxFrame = std::max(maxFrame, run.maxFrameMs);
    frames = run.frames;
  }
  fs::remove(path);
  state.counters["max_frame_ms"] = maxFrame;
  state.counters["frames"] = double(frames);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(clip->samples()) * 8);
}
BENCHMARK(BM_SaveRecording)->Arg(60)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(3);

int MakeRaw(const char* path, double seconds) {
  std::ofstream out(path, std::ios::binary);
  const size_t total = size_t(seconds * 44100);
  for (size_t done = 0; done < total && out;) {
    const size_t n = std::min<size_t>(44100 * 10, total - done);
    const auto block = Signal(n, done);
    out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(n * 8));
    done += n;
  }
  return out ? 0 : 1;
}

// The input is mapped, not loaded: its pages are read as the save reaches them, as sox streams
// its input, and the process does what a save does with a recording already in memory.
int SaveRaw(const char* in, const char* out) {
  const int fd = ::open(in, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 1;
  auto data = engine::SampleBuffer<float>::MapFile(fd, 0, fs::file_size(in) / sizeof(float));
  ::close(fd);
  const auto clip = engine::SoundClip::CreateFloat("recorded", std::move(data), 2, 44100);
  const SaveRun run = RunSave(clip, out);
  std::printf("seconds=%.3f max_frame_ms=%.2f frames=%ld\n", run.seconds, run.maxFrameMs, run.frames);
  return fs::exists(out) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--make-raw") == 0) return MakeRaw(argv[2], std::atof(argv[3]));
  if (argc == 5 && std::strcmp(argv[1], "--raw") == 0 && std::strcmp(argv[3], "--out") == 0)
    return SaveRaw(argv[2], argv[4]);
  BenchGoals goals;
  if (!goals.RunBenchmarks(argc, argv)) return 2;
  for (const char* row : {"BM_SaveRecording/60", "BM_SaveRecording/300"})
    goals.AtMost(row, std::string(row) + ", longest frame ms", goals.Counter(row, "max_frame_ms"), 50);
  return goals.Finish();
}
