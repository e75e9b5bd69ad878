// Real-time soak: the console's audio load through SDL's dummy driver (a real device thread,
// 256-frame buffers) while a 60 fps frame loop scratches, turns knobs, fires pads and reads
// spectra. Reports underruns (a callback that took longer than its buffer lasts) and the callback
// duration's 99th percentile against the buffer period (goals: no underruns, under 1.5 %); the
// gap from one callback's start to the next against the period (1st, 50th and 99th percentile,
// longest) and the late wake-ups, gaps over two periods (goal: none); and the rate at which the
// driver really called back beside the rate its period implies. Exits 1 on any miss or when
// there is no device to measure.
// With --analyse both decks' track analysis runs beside it the whole time, on their own worker
// threads as in the console: five-minute tracks, one after the other.
//   bench_audio_soak [--minutes M] [--buffer FRAMES] [--analyse]   (defaults 0.2, 256, off)
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "bench/console_deck_settings.h"
#include "engine/analysis/analysis_worker.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_voice.h"
#include "engine/audio/mixer_params.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"

namespace {

engine::SoundClipPtr Song(double seconds, double root) {
  const size_t frames = size_t(seconds * 44100);
  std::vector<int16_t> pcm(frames * 2);
  uint32_t noise = 7;
  for (size_t i = 0; i < frames; ++i) {
    const double t = double(i) / 44100;
    noise = noise * 1664525u + 1013904223u;
    const double beat = std::exp(-12.0 * std::fmod(t, 0.5));
    const double v =
        0.25 * std::sin(2 * std::numbers::pi * root * t) + 0.1 * std::sin(2 * std::numbers::pi * root * 1.5 * t) +
        0.3 * beat * std::sin(2 * std::numbers::pi * 55 * t) + 0.05 * (double(noise >> 8) / double(1 << 24) - 0.5);
    pcm[2 * i] = pcm[2 * i + 1] = int16_t(std::lrint(v * 30000));
  }
  return engine::SoundClip::CreatePcm16("song", std::move(pcm), 2, 44100);
}

}  // namespace

int main(int argc, char** argv) {
  double minutes = 0.2;
  int buffer = 256;
  bool analyse = false;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--analyse") analyse = true;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--minutes") minutes = std::atof(argv[i + 1]);
    if (std::string(argv[i]) == "--buffer") buffer = std::atoi(argv[i + 1]);
  }
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  engine::Log::SetEchoToStderr(false);

  engine::Engine eng;
  engine::AudioSystemOptions options;
  options.mode = engine::AudioDeviceMode::Sdl;
  options.bufferFrames = buffer;
  auto& audio = eng.AddSystem(std::make_unique<engine::AudioSystem>(options));
  if (audio.mode() != engine::AudioDeviceMode::Sdl) {
    std::printf("audio_soak: no SDL audio device (dummy driver missing); nothing measured\n");
    return 1;
  }
  engine::SceneManager::SetBuildList({{"Soak", [] {}}});
  engine::SceneManager::LoadScene(0);
  engine::SceneManager::ApplyPendingLoad();

  const char* names[] = {"Right", "Left"};
  engine::AudioVoice* decks[2];
  for (int d = 0; d < 2; ++d) {
    decks[d] = &engine::Node::Create(std::string(names[d]) + "Disk").AddComponent<engine::AudioVoice>();
    decks[d]->SetClip(Song(30.0, d ? 220.0 : 330.0));
    decks[d]->SetLoop(true);
    decks[d]->SetOutputGroup(names[d]);
    const engine::MixerGroup g = engine::MixerParams::FindGroup(names[d]);
    ApplyBenchmarkDeckSettings(g);
    decks[d]->Play();
  }
  const auto shot = Song(1.0, 880.0);
  std::vector<engine::AudioVoice*> pads;
  for (int p = 0; p < 10; ++p) pads.push_back(&engine::Node::Create("Pad").AddComponent<engine::AudioVoice>());
  size_t tapped = 0;
  const int tap = engine::AudioListener::SubscribeOutput([&](std::span<const float> b, int) { tapped += b.size(); });

  std::vector<std::unique_ptr<engine::AnalysisWorker>> workers;
  engine::SoundClipPtr track;
  int analysed = 0;
  if (analyse) {
    track = Song(300.0, 247.0);
    for (int d = 0; d < 2; ++d) {
      workers.push_back(std::make_unique<engine::AnalysisWorker>(std::string()));
      workers.back()->Request(track);
    }
  }

  const auto frame = std::chrono::duration<double>(1.0 / 60.0);
  const long frames = long(minutes * 60.0 * 60.0);
  const auto started = std::chrono::steady_clock::now();
  const engine::AudioDeviceStats before = audio.deviceStats();
  auto next = started;
  std::array<float, 128> left, right;
  for (long f = 0; f < frames; ++f) {
    // What the console does in a frame: pads, knobs, crossfader, the visualizer, and a scratch
    // of half a second every four seconds on the right deck.
    if (f % 6 == 0) pads[size_t(f / 6 % 10)]->PlayOneShot(shot, 0.5f);
    const float x = 0.5f + 0.5f * float(std::sin(double(f) / 90.0));
    decks[0]->SetVolume(x), decks[1]->SetVolume(1 - x);
    engine::MixerParams::SetFloat("Left", "Echo", 0.5f + 0.4f * float(std::sin(double(f) / 50.0)));
    const long phase = f % 240;
    if (phase < 30) {
      engine::MixerParams::SetFloat("Right", "Pitch", phase % 10 < 5 ? 1.5f : 0.2f);
      decks[0]->SetTime(decks[0]->time() + (phase % 10 < 5 ? 0.1 : -0.1));
    } else if (phase == 30) {
      engine::MixerParams::SetFloat("Right", "Pitch", 1.37f);
    }
    engine::AudioListener::GetSpectrumData(left, 0);
    engine::AudioListener::GetSpectrumData(right, 1);
    for (auto& worker : workers)
      if (worker->Poll()) ++analysed, worker->Request(track);
    eng.Frame(1.0 / 60.0);
    next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(frame);
    std::this_thread::sleep_until(next);
  }
  engine::AudioListener::UnsubscribeOutput(tap);
  workers.clear();
  if (analyse) std::printf("audio_soak: %d five-minute tracks analysed beside the decks\n", analysed);
  const engine::AudioDeviceStats s = audio.deviceStats();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const double rate = wall > 0 ? double(s.callbacks - before.callbacks) / wall : 0;
  const double period = s.periodSeconds;
  auto percent = [&](double seconds) { return period > 0 ? 100.0 * seconds / period : 0.0; };
  std::printf(
      "audio_soak: %.1f min, %llu callbacks of %.2f ms, %llu underruns (goal 0), callback median %.3f ms, "
      "99th percentile %.3f ms = %.1f %% of the period (goal < 1.5 %%), longest %.3f ms\n",
      minutes, (unsigned long long)s.callbacks, period * 1e3, (unsigned long long)s.underruns, s.medianSeconds * 1e3,
      s.p99Seconds * 1e3, percent(s.p99Seconds), s.maxSeconds * 1e3);
  std::printf(
      "audio_soak: gap between callbacks: 1st percentile %.3f ms (%.0f %% of the period), median %.3f ms (%.0f %%), "
      "99th %.3f ms (%.0f %%), longest %.3f ms (%.0f %%); %llu late wake-ups over two periods (goal 0)\n",
      s.gapP1Seconds * 1e3, percent(s.gapP1Seconds), s.gapMedianSeconds * 1e3, percent(s.gapMedianSeconds),
      s.gapP99Seconds * 1e3, percent(s.gapP99Seconds), s.gapMaxSeconds * 1e3, percent(s.gapMaxSeconds),
      (unsigned long long)s.lateWakeups);
  std::printf("audio_soak: the driver called back %.1f times a second (%.1f expected from the period)\n", rate,
              period > 0 ? 1 / period : 0);
  const bool met = s.callbacks > 0 && s.underruns == 0 && s.lateWakeups == 0 && s.p99Seconds < 0.015 * period;
  if (!met) std::printf("audio_soak: goal missed\n");
  return met ? 0 : 1;
}
