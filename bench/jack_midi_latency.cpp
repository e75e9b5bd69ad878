// MIDI PLAY to sound under JACK: a controller (a JACK client of the benchmark's own) sends the
// generic mapping's left PLAY note-on, and listens on twindeck:master_L for the first sample that
// is not silent; the latency is the server's frame count between the two. Between them the app's
// own path: the console scene as the app builds it, running its own frame loop on the wall clock
// (Engine::Run), the MIDI input's JACK port waking that loop, the console's MidiController routing
// the note through the generic mapping to the left deck's PLAY button, the voice's play command
// and the JACK process call that renders it. Dummy server at 44.1 kHz and 128-frame periods
// (realtime where the system grants it); 30 presses spread over a frame. Goal: the slowest
// within one period + 1 ms (3.9 ms). Exits 1 on a miss or when no server starts.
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

#include "bench/console_bench.h"
#include "console/midi_controller.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/midi/midi_input.h"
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

// Runs the presses from inside the console's frames: pauses the left deck, waits for silence,
// has the probe send PLAY at a point spread over a frame, and waits for the probe to hear it.
class Presses : public engine::Component {
 public:
  LatencyProbe* probe = nullptr;
  console::MidiController* midi = nullptr;
  engine::AudioVoice* deck = nullptr;
  std::vector<double> ms;
  std::string failure;

  void Update() override {
    const double now = engine::Time::realtimeSinceStartup;
    switch (state_) {
      case kFinding:
        if (midi->input() && midi->input()->openPorts().size() == 1)
          Next(kSettling, now + 1.0);
        else if (now > deadline_)
          Fail("the console did not find the controller");
        break;
      case kSettling:  // the deck's start (its analysis) settles first
        if (now > deadline_) Next(kPausing, now + 2.0);
        break;
      case kPausing:
        if (!deck->isPlaying()) {
          Next(kSilencing, now + 2.0);
        } else if (!pauseSent_) {
          midi->Receive({0x90, 36, 127});  // PLAY again pauses
          pauseSent_ = true;
        } else if (now > deadline_) {
          Fail("the deck did not pause");
        }
        break;
      case kSilencing:
        if (probe->silent()) {
          probe->Reset();
          const int i = static_cast<int>(ms.size());
          press_ = std::jthread([this, i] {
            std::this_thread::sleep_for(std::chrono::duration<double>(double(i) / kPresses / 60.0));
            probe->Arm();
          });
          Next(kListening, now + 2.0);
        } else if (now > deadline_) {
          Fail("the output did not fall silent");
        }
        break;
      case kListening:
        if (probe->done()) {
          press_.join();
          ms.push_back(1e3 * double(probe->latencyFrames()) / kRate);
          pauseSent_ = false;
          if (ms.size() == size_t(kPresses))
            engine::Engine::Instance()->Quit();
          else
            Next(kPausing, now + 2.0);
        } else if (now > deadline_) {
          Fail("a press was not heard");
        }
        break;
    }
  }

 private:
  enum State { kFinding, kSettling, kPausing, kSilencing, kListening };
  void Next(State state, double deadline) {
    state_ = state;
    deadline_ = deadline;
  }
  void Fail(const std::string& why) {
    failure = why;
    engine::Engine::Instance()->Quit(1);
  }
  State state_ = kFinding;
  double deadline_ = 10;  // the controllers are looked for every 2 s
  bool pauseSent_ = false;
  std::jthread press_;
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
  const bench::TemporaryPersistentFolder persistent;
  if (!persistent.made()) {
    std::printf("jack_midi_latency: no temporary folder for the settings; nothing measured\n");
    return 1;
  }
  std::vector<double> ms;
  std::string failure;
  {
    engine::EngineOptions options;
    options.headless = true;  // no window; the loop sleeps and wakes as a windowed one does
    options.audioBackend = "jack";
    options.maxSeconds = 120;
    engine::Engine eng(options);
    app::InstallSystems(eng);
    const auto* audio = eng.GetSystem<engine::AudioSystem>();
    if (!audio || audio->mode() != engine::AudioDeviceMode::Jack) {
      std::printf("jack_midi_latency: no JACK client; nothing measured\n");
      return 1;
    }
    engine::SceneManager::SetBuildList(app::BuildSceneList());
    engine::SceneManager::LoadScene("Console");
    engine::SceneManager::ApplyPendingLoad();
    engine::Node* controllers = engine::Node::Find("MidiControllers");
    auto* midi = controllers ? controllers->GetComponent<console::MidiController>() : nullptr;
    engine::Node* disk = engine::Node::Find("LeftDisk");
    auto* deck = disk ? disk->GetComponent<engine::AudioVoice>() : nullptr;
    if (!midi || !deck) {
      std::printf("jack_midi_latency: no MidiControllers or left deck on the console; nothing measured\n");
      return 1;
    }
    midi->UseInput(std::make_unique<engine::MidiInput>(engine::MidiApi::Jack));
    LatencyProbe probe;
    std::string error;
    if (!probe.Open(error)) {
      std::printf("jack_midi_latency: %s\n", error.c_str());
      return 1;
    }
    auto& presses = controllers->AddComponent<Presses>();
    presses.probe = &probe;
    presses.midi = midi;
    presses.deck = deck;
    midi->Receive({0x90, 36, 127});  // the left deck plays, to settle
    eng.Run();
    ms = presses.ms;
    failure = presses.failure;
  }
  if (ms.size() < size_t(kPresses)) {
    std::printf("jack_midi_latency: only %zu of %d presses were heard (%s); goal missed\n", ms.size(), kPresses,
                failure.empty() ? "out of time" : failure.c_str());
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
