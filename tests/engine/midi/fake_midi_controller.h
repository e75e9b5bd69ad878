#pragma once
// A MIDI controller for the tests: a JACK client ("pad-controller") with a MIDI output that sends
// the messages it is given, and a MIDI input whose last message it keeps (its LEDs). Needs a
// running server (testing_support::JackTestServer).
#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace testing_support {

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
  // After its server stopped: libjack can crash closing such a client, so it is kept unclosed.
  void Forget() {
    static auto* const unclosed = new std::vector<jack_client_t*>();
    if (client_) unclosed->push_back(client_);
    client_ = nullptr;
  }
  // Sends the message in the next period (one at a time: a later one before then replaces it).
  void Send(uint8_t status, uint8_t data1, uint8_t data2) {
    pending_.store(int(status) << 16 | int(data1) << 8 | data2, std::memory_order_release);
  }
  // The last message received, as status << 16 | data1 << 8 | data2; 0 before any.
  uint32_t led() const { return led_.load(std::memory_order_acquire); }

 private:
  static int Process(jack_nframes_t frames, void* user) {
    auto* self = static_cast<FakeController*>(user);
    void* buffer = jack_port_get_buffer(self->port_, frames);
    jack_midi_clear_buffer(buffer);
    const int message = self->pending_.exchange(-1, std::memory_order_acq_rel);
    if (message >= 0) {
      const jack_midi_data_t bytes[3] = {jack_midi_data_t(message >> 16), jack_midi_data_t(message >> 8),
                                         jack_midi_data_t(message)};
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

}  // namespace testing_support
