// Soak under JACK: Twin Deck as a client of a dummy server of its own, both decks playing with the
// benchmark's effects (key lock off, then on) while a 60 fps frame loop turns knobs and fires
// pads, at 64- and 128-frame periods. Counts the xruns the server reports to the client once it
// has settled (goal: 0). jackd2's dummy driver keeps real time (its wait option does not speed it
// up), so each case soaks one minute of server time by default and TWINDECK_JACK_SOAK_MINUTES=10
// runs the long soak. The server runs with realtime scheduling where the system grants it, as a
// DJ's machine runs it (without, it says so). Exits 1 on any miss or when no server starts
// (jackd from jackd2 must be installed).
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
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_voice.h"
#include "engine/audio/mixer_params.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "jack_test_server.h"

namespace {

constexpr int kRate = 44100;

engine::SoundClipPtr Song(double seconds, double root) {
  const size_t frames = size_t(seconds * kRate);
  std::vector<float> data(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    const double t = double(i) / kRate;
    const double beat = std::exp(-12.0 * std::fmod(t, 0.5));
    data[2 * i] =
        float(0.25 * std::sin(2 * std::numbers::pi * root * t) + 0.3 * beat * std::sin(2 * std::numbers::pi * 55 * t));
    data[2 * i + 1] = float(0.25 * std::sin(2 * std::numbers::pi * root * 1.5 * t));
  }
  return engine::SoundClip::CreateFloat("song", std::move(data), 2, kRate);
}

struct Result {
  uint64_t xruns = 0;
  double serverSeconds = 0, wallSeconds = 0;
  bool ran = false;
  bool realtime = false;
  double maxProcessSeconds = 0;
};

Result Soak(testing_support::JackTestServer& server, int period, bool keyLock, double serverMinutes) {
  Result r;
  r.realtime = server.Start(kRate, period, true);
  if (!r.realtime && !server.Start(kRate, period)) return r;
  {
    engine::Engine eng;
    engine::AudioSystemOptions options;
    options.mode = engine::AudioDeviceMode::Jack;
    auto& audio = eng.AddSystem(std::make_unique<engine::AudioSystem>(options));
    if (audio.mode() != engine::AudioDeviceMode::Jack) return r;
    engine::SceneManager::SetBuildList({{"Soak", [] {}}});
    engine::SceneManager::LoadScene(0);
    engine::SceneManager::ApplyPendingLoad();
    const char* names[] = {"Right", "Left"};
    engine::AudioVoice* decks[2];
    for (int d = 0; d < 2; ++d) {
      decks[d] = &engine::Node::Create(std::string(names[d]) + "Disk").AddComponent<engine::AudioVoice>();
      decks[d]->SetClip(Song(20.0, d ? 220.0 : 330.0));
      decks[d]->SetLoop(true);
      decks[d]->SetOutputGroup(names[d]);
      ApplyBenchmarkDeckSettings(engine::MixerParams::FindGroup(names[d]));
      decks[d]->SetKeyLock(keyLock);
      decks[d]->Play();
    }
    const auto shot = Song(1.0, 880.0);
    std::vector<engine::AudioVoice*> pads;
    for (int p = 0; p < 10; ++p) pads.push_back(&engine::Node::Create("Pad").AddComponent<engine::AudioVoice>());

    const auto frame = std::chrono::duration<double>(1.0 / 60.0);
    auto next = std::chrono::steady_clock::now();
    auto step = [&](long f) {
      if (f % 6 == 0) pads[size_t(f / 6 % 10)]->PlayOneShot(shot, 0.5f);
      const float x = 0.5f + 0.5f * float(std::sin(double(f) / 90.0));
      decks[0]->SetVolume(x), decks[1]->SetVolume(1 - x);
      engine::MixerParams::SetFloat("Left", "Echo", 0.5f + 0.4f * float(std::sin(double(f) / 50.0)));
      eng.Frame(1.0 / 60.0);
      next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(frame);
      std::this_thread::sleep_until(next);
    };
    // The client's start and the first periods may xrun while the server sorts its graph.
    long f = 0;
    for (; f < 30; ++f) step(f);
    const uint64_t xruns = audio.jack() ? audio.jack()->xruns() : 0;
    const uint64_t from = audio.graph().renderedFrames();
    const auto started = std::chrono::steady_clock::now();
    const auto frames = uint64_t(serverMinutes * 60 * kRate);
    while (audio.jack() && audio.graph().renderedFrames() - from < frames) step(f++);
    if (!audio.jack()) return r;
    r.xruns = audio.jack()->xruns() - xruns;
    r.maxProcessSeconds = audio.jack()->maxProcessSeconds();
    r.serverSeconds = double(audio.graph().renderedFrames() - from) / kRate;
    r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    r.ran = true;
  }
  server.Stop();
  return r;
}

}  // namespace

int main() {
  engine::Log::SetEchoToStderr(false);
  const char* env = std::getenv("TWINDECK_JACK_SOAK_MINUTES");
  const double minutes = env && std::atof(env) > 0 ? std::atof(env) : 1.0;
  testing_support::JackTestServer server;
  bool met = true;
  for (const int period : {64, 128})
    for (const bool keyLock : {false, true}) {
      const Result r = Soak(server, period, keyLock, minutes);
      if (!r.ran) {
        std::printf("jack_soak: %d frames, key lock %s: no JACK dummy server or client; nothing measured\n", period,
                    keyLock ? "on" : "off");
        met = false;
        continue;
      }
      std::printf(
          "jack_soak: %d-frame periods, key lock %s, %s: %.1f s of server time in %.1f s, %llu xruns (goal 0); "
          "longest process call %.3f ms of the %.3f ms period\n",
          period, keyLock ? "on" : "off", r.realtime ? "realtime" : "no realtime scheduling granted", r.serverSeconds,
          r.wallSeconds, (unsigned long long)r.xruns, r.maxProcessSeconds * 1e3, 1e3 * period / kRate);
      met = met && r.xruns == 0;
    }
  if (!met) std::printf("jack_soak: goal missed\n");
  return met ? 0 : 1;
}
