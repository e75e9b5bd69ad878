// MIDI PLAY to sound under JACK: a controller (a JACK client of the benchmark's own) sends the
// generic mapping's left PLAY note-on, and listens on twindeck:master_L for the first sample that
// is not silent; the latency is the server's frame count between the two. Between them the app's
// own path: the MIDI input's JACK port, the main thread's 60 fps frame that drains it and routes it
// through the mapping, the voice's play command, the JACK process call that renders it. Dummy
// server at 44.1 kHz and 128-frame periods (realtime where the system grants it); 30 presses.
// Goal: the slowest within one period + 1 ms (3.9 ms). Exits 1 on a miss or when no server starts.
#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/midi/midi_input.h"
#include "engine/midi/midi_mapping.h"
#include "engine/midi/midi_router.h"
#include "jack_test_server.h"

namespace {

constexpr int kRate = 44100;
constexpr int kPeriod = 128;
constexpr int kPresses = 30;
constexpr float kSilence = 1e-4f;

// Sends one note-on when armed and times the first sound on its input against it.
class LatencyProbe {
 public:
  bool Open(std::string& error) {
    jack_status_t status{};
    client_ = jack_client_open("latency-probe", JackNoStartServer, &status);
    if (!client_) return error = "the probe could not connect", false;
    midi_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    audio_ = jack_port_register(client_, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client_, &LatencyProbe::Process, this);
    if (!midi_ || !audio_ || jack_activate(client_) != 0) return error = "the probe could not start", false;
    if (jack_connect(client_, "twindeck:master_L", jack_port_name(audio_)) != 0)
      return error = "no port twindeck:master_L", false;
    return true;
  }
  ~LatencyProbe() {
    if (client_) jack_client_close(client_);
  }
  void Arm() { state_.store(kArmed, std::memory_order_release); }
  // Only once done (the JACK thread leaves a finished measurement alone).
  void Reset() { state_.store(kIdle, std::memory_order_release); }
  bool done() const { return state_.load(std::memory_order_acquire) == kDone; }
  bool silent() const { return silent_.load(std::memory_order_acquire); }
  // Frames from the note-on to the first sound.
  int64_t latencyFrames() const { return int64_t(hit_ - sent_); }

 private:
  enum { kIdle, kArmed, kWaiting, kDone };
  static int Process(jack_nframes_t frames, void* user) {
    auto* self = static_cast<LatencyProbe*>(user);
    void* out = jack_port_get_buffer(self->midi_, frames);
    jack_midi_clear_buffer(out);
    const auto* in = static_cast<const float*>(jack_port_get_buffer(self->audio_, frames));
    const jack_nframes_t start = jack_last_frame_time(self->client_);
    int state = self->state_.load(std::memory_order_acquire);
    if (state == kArmed) {
      const jack_midi_data_t noteOn[3] = {0x90, 36, 127};
      jack_midi_event_write(out, 0, noteOn, 3);
      self->sent_ = start;
      self->state_.store(state = kWaiting, std::memory_order_release);
    }
    bool silent = true;
    for (jack_nframes_t k = 0; k < frames; ++k) {
      if (std::fabs(in[k]) <= kSilence) continue;
      silent = false;
      if (state == kWaiting) {
        self->hit_ = start + k;
        self->state_.store(state = kDone, std::memory_order_release);
      }
      break;
    }
    self->silent_.store(silent, std::memory_order_release);
    return 0;
  }
  jack_client_t* client_ = nullptr;
  jack_port_t* midi_ = nullptr;
  jack_port_t* audio_ = nullptr;
  std::atomic<int> state_{kIdle};
  std::atomic<bool> silent_{true};
  jack_nframes_t sent_ = 0, hit_ = 0;  // JACK thread, read once done
};

}  // namespace

int main() {
  engine::Log::SetEchoToStderr(false);
  testing_support::JackTestServer server;
  const bool realtime = server.Start(kRate, kPeriod, true);
  if (!realtime && !server.Start(kRate, kPeriod)) {
    std::printf("jack_midi_latency: no JACK dummy server (jackd from jackd2); nothing measured\n");
    return 1;
  }
  engine::MidiMappingError mappingError;
  auto mapping = engine::MidiMapping::Load(
      std::string(TWINDECK_SOURCE_DIR) + "/resources/Controllers/generic-two-deck.json", mappingError);
  if (!mapping) {
    std::printf("jack_midi_latency: the generic mapping does not load; nothing measured\n");
    return 1;
  }
  engine::MidiRouter router;
  router.SetMapping(std::move(*mapping));

  engine::Engine eng;
  engine::AudioSystemOptions options;
  options.mode = engine::AudioDeviceMode::Jack;
  auto& audio = eng.AddSystem(std::make_unique<engine::AudioSystem>(options));
  if (audio.mode() != engine::AudioDeviceMode::Jack) {
    std::printf("jack_midi_latency: no JACK client; nothing measured\n");
    return 1;
  }
  engine::SceneManager::SetBuildList({{"Latency", [] {}}});
  engine::SceneManager::LoadScene(0);
  engine::SceneManager::ApplyPendingLoad();
  auto& deck = engine::Node::Create("LeftDisk").AddComponent<engine::AudioVoice>();
  deck.SetClip(engine::SoundClip::CreateFloat("level", std::vector<float>(size_t(kRate) * 2, 0.5f), 2, kRate));
  deck.SetLoop(true);
  deck.SetOutputGroup("Left");

  engine::MidiInput midi(engine::MidiApi::Jack);
  LatencyProbe probe;
  std::string error;
  if (!probe.Open(error)) {
    std::printf("jack_midi_latency: %s\n", error.c_str());
    return 1;
  }
  midi.Poll();  // finds the probe's MIDI output

  // The app's frame: drain the controller, route, act.
  std::vector<engine::MidiMessage> messages;
  auto next = std::chrono::steady_clock::now();
  auto frame = [&] {
    messages.clear();
    midi.Drain(messages);
    for (const auto& m : messages)
      if (auto control = router.Route(m.status, m.data1, m.data2);
          control && control->action == engine::MidiAction::Play && control->value > 0.5f)
        deck.Play();
    eng.Frame(1.0 / 60.0);
    next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / 60));
    std::this_thread::sleep_until(next);
  };
  auto frameUntil = [&](double seconds, auto done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < deadline) frame();
    return done();
  };

  std::vector<double> ms;
  for (int i = 0; i < kPresses; ++i) {
    deck.Stop();
    if (!frameUntil(2, [&] { return probe.silent(); })) break;
    for (int k = 0; k < 3; ++k) frame();
    probe.Reset();
    // A hand presses at any point of a frame: the presses spread evenly over one.
    std::thread press([&probe, i] {
      std::this_thread::sleep_for(std::chrono::duration<double>(double(i) / kPresses / 60.0));
      probe.Arm();
    });
    const bool heard = frameUntil(2, [&] { return probe.done(); });
    press.join();
    if (!heard) break;
    ms.push_back(1e3 * double(probe.latencyFrames()) / kRate);
  }
  if (ms.size() < size_t(kPresses)) {
    std::printf("jack_midi_latency: only %zu of %d presses were heard; goal missed\n", ms.size(), kPresses);
    return 1;
  }
  std::sort(ms.begin(), ms.end());
  const double goal = 1e3 * kPeriod / kRate + 1.0;
  std::printf(
      "jack_midi_latency: %d-frame periods (%s), %d presses: note-on to sound median %.2f ms, slowest %.2f ms, "
      "fastest %.2f ms (goal: slowest <= %.2f ms)\n",
      kPeriod, realtime ? "realtime" : "no realtime scheduling granted", kPresses, ms[ms.size() / 2], ms.back(),
      ms.front(), goal);
  const bool met = ms.back() <= goal;
  if (!met) std::printf("jack_midi_latency: goal missed\n");
  return met ? 0 : 1;
}
