// Controllers through JACK MIDI on a dummy server of the test's own: found when plugged in,
// their messages delivered, forgotten when unplugged.
#include "engine/midi/midi_input.h"

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "../audio/jack_test_server.h"

using namespace engine;

namespace {

// A controller: a JACK client with a MIDI output that sends the notes it is given, and a MIDI
// input whose last message it keeps (its LEDs).
class FakeController {
 public:
  bool Open() {
    jack_status_t status{};
    client_ = jack_client_open("pad-controller", JackNoStartServer, &status);
    if (!client_) return false;
    port_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    in_ = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client_, &FakeController::Process, this);
    return port_ && in_ && jack_activate(client_) == 0;
  }
  ~FakeController() { Close(); }
  void Close() {
    if (client_) jack_client_close(client_);
    client_ = nullptr;
  }
  // Sends note on `note` (velocity 100) in the next period.
  void Send(int note) { pending_.store(note, std::memory_order_release); }
  // The last message received, as status << 16 | data1 << 8 | data2; 0 before any.
  uint32_t led() const { return led_.load(std::memory_order_acquire); }

 private:
  static int Process(jack_nframes_t frames, void* user) {
    auto* self = static_cast<FakeController*>(user);
    void* buffer = jack_port_get_buffer(self->port_, frames);
    jack_midi_clear_buffer(buffer);
    const int note = self->pending_.exchange(-1, std::memory_order_acq_rel);
    if (note >= 0) {
      const jack_midi_data_t bytes[3] = {0x91, jack_midi_data_t(note), 100};
      jack_midi_event_write(buffer, 0, bytes, 3);
    }
    void* in = jack_port_get_buffer(self->in_, frames);
    jack_midi_event_t event;
    for (uint32_t i = 0; i < jack_midi_get_event_count(in); ++i)
      if (jack_midi_event_get(&event, in, i) == 0 && event.size == 3)
        self->led_.store(uint32_t(event.buffer[0]) << 16 | uint32_t(event.buffer[1]) << 8 | event.buffer[2],
                         std::memory_order_release);
    return 0;
  }
  jack_client_t* client_ = nullptr;
  jack_port_t* port_ = nullptr;
  jack_port_t* in_ = nullptr;
  std::atomic<uint32_t> led_{0};
  std::atomic<int> pending_{-1};
};

bool Within(double seconds, auto done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

TEST(MidiInputTest, FindsAControllerPluggedInDeliversItsNotesAndForgetsItUnplugged) {
  testing_support::JackTestServer server;
  ASSERT_TRUE(server.Start(44100, 128));
  MidiInput input(MidiApi::Jack);
  input.Poll();
  EXPECT_TRUE(input.available());
  EXPECT_TRUE(input.openPorts().empty());

  FakeController controller;
  ASSERT_TRUE(controller.Open());
  input.Poll();
  ASSERT_EQ(input.openPorts(), std::vector<std::string>{"pad-controller:out"});
  std::vector<MidiMessage> got;
  ASSERT_TRUE(Within(5, [&] {
    controller.Send(36);
    input.Drain(got);
    return !got.empty();
  }));
  EXPECT_EQ(got[0].status, 0x91);
  EXPECT_EQ(got[0].data1, 36);
  EXPECT_EQ(got[0].data2, 100);
  // Sent again until it arrives: the new connection may still be settling in the server.
  EXPECT_TRUE(Within(5, [&] {
    input.SendNote(1, 40, 127);
    return controller.led() == (0x91u << 16 | 40u << 8 | 127u);
  })) << "LED feedback";

  controller.Close();
  input.Poll();
  EXPECT_TRUE(input.openPorts().empty());
  input.SendNote(0, 36, 127);  // nothing to send to: no crash
  ASSERT_TRUE(controller.Open());
  input.Poll();
  EXPECT_EQ(input.openPorts().size(), 1u) << "plugged in again";
}

// The app's way: the worker scans, the main thread takes in what it found without waiting for it.
TEST(MidiInputTest, ABackgroundScanHandsItsPortsToTheMainThread) {
  testing_support::JackTestServer server;
  ASSERT_TRUE(server.Start(44100, 128));
  MidiInput input(MidiApi::Jack);
  EXPECT_FALSE(input.ApplyFinishedScan()) << "nothing asked for yet";
  FakeController controller;
  ASSERT_TRUE(controller.Open());
  auto scanned = [&] {
    input.ScanInBackground();
    return Within(10, [&] { return input.ApplyFinishedScan(); });
  };
  ASSERT_TRUE(scanned());
  EXPECT_TRUE(input.available());
  ASSERT_EQ(input.openPorts(), std::vector<std::string>{"pad-controller:out"});
  std::vector<MidiMessage> got;
  ASSERT_TRUE(Within(5, [&] {
    controller.Send(38);
    input.Drain(got);
    return !got.empty();
  })) << "the port the worker opened delivers on the main thread";
  EXPECT_EQ(got[0].data1, 38);

  controller.Close();
  ASSERT_TRUE(scanned());
  EXPECT_TRUE(input.openPorts().empty());
  ASSERT_TRUE(controller.Open());
  input.ScanInBackground();
  input.ScanInBackground();  // one under way: not asked twice
}

}  // namespace
