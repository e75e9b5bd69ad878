// The console's audio load rendered offline on one core: two decks at "Pitch" 1.37 through
// their effect chains (Flange 0.5, Echo 0.5, Distor 0.3, EQ 1.5/0.5/1.2), ten overlapping
// one-shots, an output tap and both master spectra read 60 times a second.
// Reports how many times faster than real time the mix renders (goal: 400). BM_MasterLimiter
// times the master's safety limiter alone on a second of that mix, passing it untouched and
// limiting every block, as a share of the console load's second (goal: at most 2 %).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "bench/bench_goals.h"
#include "bench/console_deck_settings.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_voice.h"
#include "engine/audio/master_limiter.h"
#include "engine/audio/mixer_params.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"

namespace {

constexpr int kRate = 44100;

// Music-like material: a few detuned partials, a beat and some noise, different per channel.
engine::SoundClipPtr Song(double seconds, unsigned seed, double root) {
  std::mt19937 rng(seed);
  std::normal_distribution<float> noise(0.0f, 0.05f);
  const size_t frames = size_t(seconds * kRate);
  std::vector<int16_t> pcm(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    const double t = double(i) / kRate;
    const double beat = std::exp(-12.0 * std::fmod(t, 0.5));
    for (int c = 0; c < 2; ++c) {
      double v = 0.25 * std::sin(2 * std::numbers::pi * root * (1 + 0.002 * c) * t) +
                 0.12 * std::sin(2 * std::numbers::pi * root * 1.5 * t) +
                 0.08 * std::sin(2 * std::numbers::pi * root * 4 * t) +
                 0.35 * beat * std::sin(2 * std::numbers::pi * 55 * t);
      v += noise(rng);
      pcm[2 * i + size_t(c)] = int16_t(std::lrint(std::clamp(v, -1.0, 1.0) * 32000));
    }
  }
  return engine::SoundClip::CreatePcm16("song", std::move(pcm), 2, kRate);
}

struct ConsoleLoad {
  engine::Engine engine{[] {
    engine::EngineOptions o;
    o.headless = true;
    return o;
  }()};
  engine::AudioSystem* audio = nullptr;
  std::vector<engine::AudioVoice*> pads;
  engine::SoundClipPtr shot;
  int tap = 0;
  size_t tapped = 0;

  ConsoleLoad() {
    engine::Log::SetEchoToStderr(false);
    engine::AudioSystemOptions options;
    options.mode = engine::AudioDeviceMode::Manual;
    audio = &engine.AddSystem(std::make_unique<engine::AudioSystem>(options));
    engine::SceneManager::SetBuildList({{"Bench", [] {}}});
    engine::SceneManager::LoadScene(0);
    engine::SceneManager::ApplyPendingLoad();
    const char* decks[] = {"Right", "Left"};
    for (int d = 0; d < 2; ++d) {
      auto& voice = engine::Node::Create(std::string(decks[d]) + "Disk").AddComponent<engine::AudioVoice>();
      static const engine::SoundClipPtr songs[2] = {Song(20.0, 11, 330.0), Song(20.0, 12, 220.0)};
      voice.SetClip(songs[d]);
      voice.SetLoop(true);
      voice.SetOutputGroup(decks[d]);
      const engine::MixerGroup g = engine::MixerParams::FindGroup(decks[d]);
      ApplyBenchmarkDeckSettings(g);
      voice.Play();
    }
    static const engine::SoundClipPtr sample = Song(1.0, 99, 880.0);
    shot = sample;
    for (int p = 0; p < 10; ++p) pads.push_back(&engine::Node::Create("Pad").AddComponent<engine::AudioVoice>());
    tap = engine::AudioListener::SubscribeOutput([this](std::span<const float> b, int) { tapped += b.size(); });
  }
  ~ConsoleLoad() { engine::AudioListener::UnsubscribeOutput(tap); }

  // Renders one second the way a 60 fps frame loop would pull it, with ten one-shots always
  // sounding and both master spectra read every frame.
  void RenderSecond(std::vector<float>& buffer) {
    std::array<float, 128> left, right;
    size_t done = 0;
    for (int frame = 0; frame < 60; ++frame) {
      const size_t end = size_t(kRate) * size_t(frame + 1) / 60;
      if (frame % 6 == 0) pads[size_t(frame / 6)]->PlayOneShot(shot, 0.5f);
      while (done < end) {
        const size_t n = std::min<size_t>(256, end - done);
        audio->RenderOffline(buffer.data(), n);
        done += n;
      }
      engine::AudioListener::GetSpectrumData(left, 0);
      engine::AudioListener::GetSpectrumData(right, 1);
      benchmark::DoNotOptimize(left.data());
      benchmark::DoNotOptimize(right.data());
    }
  }
};

void BM_ConsoleLoad(benchmark::State& state) {
  ConsoleLoad load;
  std::vector<float> buffer(512);
  for (int i = 0; i < 10; ++i) load.RenderSecond(buffer);  // one-shots overlapping from here on
  for (auto _ : state) load.RenderSecond(buffer);
  state.counters["realtime_x"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);  // audio seconds per second
}
// The median of five rounds stands for the figure, so one disturbed round neither passes nor fails it.
BENCHMARK(BM_ConsoleLoad)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(5);

// Arg 0: the mix as it is (within full scale: the limiter only looks); arg 1: the mix at twice
// its level (every block limited).
void BM_MasterLimiter(benchmark::State& state) {
  const engine::SoundClipPtr song = Song(1.0, 11, 330.0);
  const size_t n = size_t(kRate);
  std::vector<float> in(n * 2), l0(n), r0(n), l(n), r(n);
  song->GetData(in.data(), n, 0);
  const float scale = state.range(0) ? 2.5f : 1.0f;
  for (size_t i = 0; i < n; ++i) l0[i] = scale * in[2 * i], r0[i] = scale * in[2 * i + 1];
  engine::MasterLimiter limiter(kRate);
  for (auto _ : state) {
    state.PauseTiming();
    l = l0, r = r0;
    state.ResumeTiming();
    for (size_t at = 0; at + 256 <= n; at += 256) limiter.Process(l.data() + at, r.data() + at, 256);
    benchmark::DoNotOptimize(l.data());
  }
  state.counters["audio_seconds"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MasterLimiter)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  BenchGoals goals;
  if (!goals.RunBenchmarks(argc, argv)) return 2;
  const double second = goals.CpuSeconds("BM_ConsoleLoad");
  goals.AtLeast("BM_ConsoleLoad", "console load, x real time", goals.Counter("BM_ConsoleLoad", "realtime_x"), 400);
  goals.AtMost("BM_MasterLimiter/0", "master limiter within full scale, % of the console load",
               100 * goals.CpuSeconds("BM_MasterLimiter/0") / second, 2);
  // Every block limited is the extreme case, reported beside the goal.
  if (goals.Ran("BM_MasterLimiter/1"))
    std::printf("master limiter at +8 dB, every block limited: %.2f %% of the console load\n",
                100 * goals.CpuSeconds("BM_MasterLimiter/1") / second);
  return goals.Finish();
}
