// Analysis speed: a five-minute stereo track (kick, snare, hats and a chord at 126 BPM, stored as
// 16-bit like a decoded file) analysed for tempo, beat grid and loudness on one pinned core.
// Goal: at most 1.5 s, at least 200 times real time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench_goals.h"
#include "engine/analysis/track_analyzer.h"
#include "pin_to_one_core.h"
#include "support/beat_signal.h"

namespace {

constexpr double kTrackSeconds = 300.0;

engine::SoundClipPtr FiveMinuteTrack() {
  const auto source = testing_support::BeatClip({126.0, kTrackSeconds, 0.2, 44100});
  std::vector<float> samples(source->samples() * 2);
  source->GetData(samples.data(), source->samples(), 0);
  std::vector<int16_t> pcm(samples.size());
  for (size_t i = 0; i < samples.size(); ++i)
    pcm[i] = static_cast<int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
  return engine::SoundClip::CreatePcm16("five minutes", std::move(pcm), 2, 44100);
}

void BM_AnalyseFiveMinutes(benchmark::State& state) {
  static const engine::SoundClipPtr track = FiveMinuteTrack();
  const engine::TrackAnalyzer analyzer;
  engine::TrackAnalysis result;
  for (auto _ : state) {
    result = analyzer.Analyze(*track);
  }
  state.counters["bpm"] = result.bpm;
  if (std::fabs(result.bpm - 126.0) > 0.05) {
    const std::string error = "the analysis found " + std::to_string(result.bpm) + " BPM (" + result.error + ")";
    state.SkipWithError(error.c_str());
  }
}
BENCHMARK(BM_AnalyseFiveMinutes)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  bench::PinToOneCore();
  BenchGoals goals;
  if (!goals.RunBenchmarks(argc, argv)) return 2;
  const double seconds = goals.CpuSeconds("BM_AnalyseFiveMinutes");
  goals.AtMost("BM_AnalyseFiveMinutes", "a five-minute track, s CPU on one core", seconds, 1.5);
  goals.AtLeast("BM_AnalyseFiveMinutes", "times real time", kTrackSeconds / seconds, 200.0);
  return goals.Finish();
}
