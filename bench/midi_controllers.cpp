// MIDI controllers on the real console, through JACK MIDI on a dummy server of the benchmark's
// own (as the tests run it) and a controller that is a JACK client of this process:
//  - the scan for controllers plugged in or out: how long one scan takes when the main thread
//    waits for it (Poll), and what the main thread spends when the worker scans
//    (ScanInBackground and ApplyFinishedScan, as the console runs it every 2 s);
//  - a jog wheel at 1,000 messages a second for 6 s, touched (scratching) and untouched
//    (nudging) by turns, while both decks play; frames paced at 60 a second on the wall clock,
//    every frame drawn. Goals: no frame above 8 ms and every message sent received.
// Exits 1 when a goal is missed.
#include <jack/jack.h>
#include <jack/midiport.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "bench/console_bench.h"
#include "console/midi_controller.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/midi/midi_input.h"
#include "tests/engine/audio/jack_test_server.h"

namespace {

constexpr double kGoalFrameMs = 8.0;
constexpr double kGoalScanMainThreadMs = 0.2;
constexpr int kMessagesPerSecond = 1000;
constexpr double kJogSeconds = 6.0;
constexpr int kRate = 44100;

double WallMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// A controller with a jog wheel (the generic mapping's left deck: turns on CC 22, touch on note
// 44, channel 1): each round sends kMessagesPerSecond messages a second, spread over each period
// at their own frames, until `count` are sent. Every 250th message is the touch changing; the
// turns go 50 ticks forwards, then 50 back.
class JogController {
 public:
  bool Open() {
    jack_status_t status{};
    client_ = jack_client_open("jog-controller", JackNoStartServer, &status);
    if (!client_) return false;
    port_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(client_, &JogController::Process, this);
    jack_set_xrun_callback(client_, &JogController::Xrun, this);
    return port_ && jack_activate(client_) == 0;
  }
  ~JogController() {
    if (client_) jack_client_close(client_);
  }
  // Between rounds only.
  void StartRound(int count) {
    sent_.store(0, std::memory_order_relaxed);
    xruns_.store(0, std::memory_order_relaxed);
    limit_.store(count, std::memory_order_relaxed);
    running_.store(true, std::memory_order_release);
  }
  void EndRound() { running_.store(false, std::memory_order_release); }
  int sent() const { return sent_.load(std::memory_order_acquire); }
  // Periods the server ran late in this round (JACK drops what late clients had for them).
  int xruns() const { return xruns_.load(std::memory_order_relaxed); }
  bool done() const { return sent() >= limit_.load(std::memory_order_relaxed); }

 private:
  static int Process(jack_nframes_t frames, void* user) {
    auto* self = static_cast<JogController*>(user);
    void* buffer = jack_port_get_buffer(self->port_, frames);
    jack_midi_clear_buffer(buffer);
    if (!self->running_.load(std::memory_order_acquire)) {
      self->frame_ = 0;
      return 0;
    }
    const int limit = self->limit_.load(std::memory_order_relaxed);
    int sent = self->sent_.load(std::memory_order_relaxed);
    for (jack_nframes_t f = 0; f < frames; ++f, ++self->frame_) {
      const int due = static_cast<int>(self->frame_ * kMessagesPerSecond / kRate);
      if (sent >= limit || sent >= due) continue;
      jack_midi_data_t bytes[3];
      if (sent % 250 == 0) {
        const bool touch = (sent / 250) % 2 == 0;
        bytes[0] = 0x90;
        bytes[1] = 44;
        bytes[2] = touch ? 127 : 0;
      } else {
        bytes[0] = 0xB0;
        bytes[1] = 22;
        bytes[2] = (sent / 50) % 2 == 0 ? 1 : 127;
      }
      if (jack_midi_event_write(buffer, f, bytes, 3) != 0) break;  // the period's buffer is full
      ++sent;
    }
    self->sent_.store(sent, std::memory_order_release);
    return 0;
  }

  static int Xrun(void* user) {
    auto* self = static_cast<JogController*>(user);
    if (self->running_.load(std::memory_order_relaxed)) self->xruns_.fetch_add(1, std::memory_order_relaxed);
    return 0;
  }

  jack_client_t* client_ = nullptr;
  jack_port_t* port_ = nullptr;
  std::atomic<bool> running_{false};
  std::atomic<int> xruns_{0};
  std::atomic<int> limit_{0};
  std::atomic<int> sent_{0};
  uint64_t frame_ = 0;  // the process thread's own
};

template <typename Done>
bool Within(double seconds, Done done) {
  const double deadline = WallMs() + seconds * 1e3;
  while (!done()) {
    if (WallMs() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// The scan's costs with one controller plugged in. False when the scans did not find it.
bool MeasureScans(double& pollMedianMs, double& pollMaxMs, double& mainThreadMaxMs) {
  engine::MidiInput input(engine::MidiApi::Jack, "twindeck-bench");
  JogController controller;
  if (!controller.Open()) return false;
  std::vector<double> polls;
  for (int i = 0; i < 15; ++i) {
    const double t0 = WallMs();
    input.Poll();
    polls.push_back(WallMs() - t0);
  }
  if (input.openPorts().size() != 1) return false;
  std::sort(polls.begin(), polls.end());
  pollMedianMs = polls[polls.size() / 2];
  pollMaxMs = polls.back();

  // As the console does: asked every so often, looked at every frame.
  engine::MidiInput background(engine::MidiApi::Jack, "twindeck-bench-bg");
  mainThreadMaxMs = 0;
  int applied = 0;
  const double end = WallMs() + 3000;
  for (int frame = 0; WallMs() < end; ++frame) {
    const double t0 = WallMs();
    if (frame % 20 == 0) background.ScanInBackground();
    if (background.ApplyFinishedScan()) ++applied;
    mainThreadMaxMs = std::max(mainThreadMaxMs, WallMs() - t0);
    std::this_thread::sleep_for(std::chrono::microseconds(16667));
  }
  return applied > 0 && background.openPorts().size() == 1;
}

}  // namespace

int main() {
  engine::Log::SetEchoToStderr(false);
  testing_support::JackTestServer server;
  if (!server.Start(kRate, 128)) {
    std::fprintf(stderr, "midi_controllers: no JACK dummy server (jackd)\n");
    return 1;
  }
  double pollMedian = 0, pollMax = 0, mainThreadMax = 0;
  const bool scansFound = MeasureScans(pollMedian, pollMax, mainThreadMax);
  std::printf(
      "MIDI scan with one controller: waited for %.2f ms median, %.2f ms worst; in the background the main thread "
      "spends %.3f ms at most (goal <= %.2f ms)%s\n",
      pollMedian, pollMax, mainThreadMax, kGoalScanMainThreadMs, scansFound ? "" : "; the scans did NOT find it");

  const bench::TemporaryPersistentFolder persistent;
  if (!persistent.made()) {
    std::fprintf(stderr, "midi_controllers: no temporary folder for the settings\n");
    return 1;
  }
  struct Round {
    std::vector<double> frames;
    int sent = 0, xruns = 0;
    uint64_t received = 0;
  };
  std::vector<Round> rounds;
  bool found = false;
  {
    const auto console = bench::OpenConsole(true);
    engine::Engine& engine = *console;
    engine::Node* node = engine::Node::Find("MidiControllers");
    auto* midi = node ? node->GetComponent<console::MidiController>() : nullptr;
    if (!midi) {
      std::fprintf(stderr, "midi_controllers: no MidiControllers on the console\n");
      return 1;
    }
    midi->UseInput(std::make_unique<engine::MidiInput>(engine::MidiApi::Jack, "twindeck"));
    JogController controller;
    if (!controller.Open()) {
      std::fprintf(stderr, "midi_controllers: the controller could not join the JACK server\n");
      return 1;
    }
    auto frame = [&] {
      const double t0 = WallMs();
      engine.Frame();
      const double spent = WallMs() - t0;
      std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(std::max(0.0, 1000.0 / 60 - spent)));
      return spent;
    };
    found = Within(10, [&] {
      frame();
      return midi->input() && midi->input()->openPorts().size() == 1;
    });
    midi->Receive({0x90, 36, 127});  // both decks play
    midi->Receive({0x91, 36, 127});
    // The decks' start (their analyses) settles before the wheel turns.
    for (int i = 0; i < 180; ++i) frame();
    // A round the server ran late in lost what JACK dropped, not what the console did: it is run
    // again, three rounds at most.
    const int count = static_cast<int>(kJogSeconds * kMessagesPerSecond);
    while (found && rounds.size() < 3) {
      Round round;
      const uint64_t before = midi->received();
      controller.StartRound(count);
      const double end = WallMs() + (kJogSeconds + 3) * 1e3;
      while (WallMs() < end && !(controller.done() && midi->received() - before >= static_cast<uint64_t>(count)))
        round.frames.push_back(frame());
      controller.EndRound();
      round.sent = controller.sent();
      round.xruns = controller.xruns();
      round.received = midi->received() - before;
      std::sort(round.frames.begin(), round.frames.end());
      rounds.push_back(std::move(round));
      if (rounds.back().received == static_cast<uint64_t>(count) || rounds.back().xruns == 0) break;
      for (int i = 0; i < 30; ++i) frame();
    }
  }
  bool met = scansFound && found && mainThreadMax <= kGoalScanMainThreadMs;
  for (const Round& round : rounds) {
    const double worst = round.frames.empty() ? 0 : round.frames.back();
    const double median = round.frames.empty() ? 0 : round.frames[round.frames.size() / 2];
    std::printf(
        "jog wheel at %d messages a second for %.0f s: %zu frames, worst %.2f ms, median %.3f ms (goal <= %.1f ms); "
        "%llu of %d messages received; the server ran late %d times\n",
        kMessagesPerSecond, kJogSeconds, round.frames.size(), worst, median, kGoalFrameMs,
        static_cast<unsigned long long>(round.received), round.sent, round.xruns);
  }
  if (rounds.empty()) {
    met = false;
  } else {
    const Round& last = rounds.back();
    met = met && !last.frames.empty() && last.frames.back() <= kGoalFrameMs && last.sent > 0 &&
          last.received == static_cast<uint64_t>(last.sent);
  }
  if (!found) std::printf("midi_controllers: the console did not find the controller\n");
  if (!met) {
    std::printf("midi_controllers: goal missed\n");
    return 1;
  }
  return 0;
}
