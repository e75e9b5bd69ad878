// SYNC on the audio: a 120 BPM track on one deck and a 126 BPM track on the other, each analysed
// by its deck, the first deck synced once, then 60 s rendered offline through the audio graph as
// the output would be. The same run is rendered twice, each time with the other deck muted, so
// every deck's kicks can be found on the output alone (the rendering is deterministic). Figures:
// the two decks' tempo as heard, from a line through each deck's kick times, and the distance of
// every kick of the synced deck to the nearest kick of the other. Goals: tempo difference at most
// 0.01 BPM, the largest beat distance at most 5 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench_goals.h"
#include "console/deck_sync.h"
#include "console/deck_tempo.h"
#include "console/tempo_fader.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/node.h"
#include "engine/ui/label.h"
#include "engine/ui/widget.h"
#include "support/audio_world.h"
#include "support/beat_signal.h"

namespace {

constexpr int kRate = 44100;
constexpr double kSeconds = 60.0;

struct Figures {
  double tempoDifference = 1e9, worstMs = 1e9, medianMs = 1e9;
};

// Kick onsets: where the mono signal first rises above the kick's level (the hats and the snare
// stay below it, or fall within the dead time after a kick: they sound between the beats).
std::vector<double> Kicks(const std::vector<float>& interleaved) {
  constexpr float kLevel = 0.45f;
  constexpr double kDeadSeconds = 0.35;
  std::vector<double> times;
  for (size_t i = 0; i < interleaved.size() / 2; ++i) {
    const float v = std::fabs(interleaved[2 * i] + interleaved[2 * i + 1]) * 0.5f;
    const double t = double(i) / kRate;
    if (v > kLevel && (times.empty() || t - times.back() > kDeadSeconds)) times.push_back(t);
  }
  return times;
}

double BpmOf(const std::vector<double>& kicks) {
  // Least squares through (n, t_n): the slope is the beat period.
  const double n = double(kicks.size());
  double sj = 0, st = 0, sjj = 0, sjt = 0;
  for (size_t j = 0; j < kicks.size(); ++j) sj += j, st += kicks[j], sjj += double(j) * j, sjt += j * kicks[j];
  return 60.0 / ((n * sjt - sj * st) / (n * sjj - sj * sj));
}

// Kick-only test tracks, so that the onsets found are the beats.
engine::SoundClipPtr KickTrack(double bpm, double firstBeat) {
  return testing_support::BeatClip({bpm, kSeconds + 10.0, firstBeat, kRate});
}

std::vector<float> RenderRun(bool muteLeft, bool& ok) {
  testing_support::AudioWorld w;
  console::DeckTempo* tempos[2];
  console::TempoFader* faders[2];
  engine::AudioVoice* voices[2];
  for (int i = 0; i < 2; ++i) {
    engine::Node& disk = engine::Node::Create(i == 0 ? "LeftDisk" : "RightDisk");
    voices[i] = &disk.AddComponent<engine::AudioVoice>();
    tempos[i] = &disk.AddComponent<console::DeckTempo>();
    tempos[i]->disk = &disk;
    engine::Node& faderNode = engine::Node::Create("Tempo", &disk);
    faderNode.AddComponent<engine::Widget>().SetSize(100, 20);
    faders[i] = &faderNode.AddComponent<console::TempoFader>();
    faders[i]->disk = &disk;
  }
  auto& sync = engine::Node::Create("LeftSyncBtn").AddComponent<console::DeckSync>();
  sync.disk = &voices[0]->node();
  sync.otherDisk = &voices[1]->node();
  sync.tempo = tempos[0];
  sync.otherTempo = tempos[1];
  sync.fader = faders[0];
  sync.otherFader = faders[1];
  w.world().Step(2);
  voices[0]->SetClip(KickTrack(120.0, 0.1));
  voices[1]->SetClip(KickTrack(126.0, 0.3));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while ((!tempos[0]->analysis() || !tempos[1]->analysis()) && std::chrono::steady_clock::now() < deadline) {
    w.world().Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ok = tempos[0]->analysis() && tempos[1]->analysis() && tempos[0]->analysis()->hasTempo() &&
       tempos[1]->analysis()->hasTempo();
  if (!ok) return {};
  voices[0]->SetTime(1.37);
  voices[1]->SetTime(2.0);
  voices[0]->SetMute(muteLeft);
  voices[1]->SetMute(!muteLeft);
  voices[0]->Play();
  voices[1]->Play();
  w.world().Step();
  w.Render(kRate / 2);  // the decks run a while before SYNC
  ok = sync.SyncOnce();
  w.world().Step();
  std::vector<float> out = w.Render(size_t(kSeconds * kRate));
  return out;
}

Figures Measure() {
  Figures f;
  bool okLeft = false, okRight = false;
  const auto left = RenderRun(false, okLeft);   // only the synced deck heard
  const auto right = RenderRun(true, okRight);  // only the other deck
  if (!okLeft || !okRight) {
    std::printf("beat_sync: a deck has no tempo, or SYNC failed\n");
    return f;
  }
  const auto kicksLeft = Kicks(left), kicksRight = Kicks(right);
  if (kicksLeft.size() < 100 || kicksRight.size() < 100) {
    std::printf("beat_sync: only %zu and %zu kicks found\n", kicksLeft.size(), kicksRight.size());
    return f;
  }
  f.tempoDifference = std::fabs(BpmOf(kicksLeft) - BpmOf(kicksRight));
  std::printf("beat_sync: %zu and %zu kicks, %.4f and %.4f BPM as heard\n", kicksLeft.size(), kicksRight.size(),
              BpmOf(kicksLeft), BpmOf(kicksRight));
  std::vector<double> distances;
  for (double t : kicksLeft) {
    auto it = std::lower_bound(kicksRight.begin(), kicksRight.end(), t);
    double d = 1e9;
    if (it != kicksRight.end()) d = std::min(d, std::fabs(*it - t));
    if (it != kicksRight.begin()) d = std::min(d, std::fabs(*(it - 1) - t));
    distances.push_back(d * 1000.0);
  }
  f.worstMs = *std::max_element(distances.begin(), distances.end());
  std::nth_element(distances.begin(), distances.begin() + long(distances.size() / 2), distances.end());
  f.medianMs = distances[distances.size() / 2];
  return f;
}

void BM_SyncTwoTracks(benchmark::State& state) {
  Figures f;
  for (auto _ : state) f = Measure();
  state.counters["tempoDiff"] = f.tempoDifference;
  state.counters["worstMs"] = f.worstMs;
  state.counters["medianMs"] = f.medianMs;
}
BENCHMARK(BM_SyncTwoTracks)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  BenchGoals goals;
  if (!goals.RunBenchmarks(argc, argv)) return 2;
  goals.AtMost("BM_SyncTwoTracks", "tempo difference after SYNC, BPM", goals.Counter("BM_SyncTwoTracks", "tempoDiff"),
               0.01);
  goals.AtMost("BM_SyncTwoTracks", "largest beat distance over 60 s, ms", goals.Counter("BM_SyncTwoTracks", "worstMs"),
               5.0);
  return goals.Finish();
}
