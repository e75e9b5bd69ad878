#include "engine/midi/midi_input.h"

#include <RtMidi.h>
#include <jack/jack.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

#include "engine/audio/spsc_queue.h"
#include "engine/core/log.h"

namespace engine {

struct MidiInput::Port {
  std::string name;
  std::unique_ptr<RtMidiIn> in;
  std::unique_ptr<RtMidiOut> out;  // the device's output of the same name, when it has one
  SpscQueue<MidiMessage, 4096> queue;
  std::atomic<uint64_t> dropped{0};

  // The port's driver thread.
  static void Received(double, std::vector<unsigned char>* bytes, void* user) {
    auto* port = static_cast<Port*>(user);
    if (!bytes || bytes->empty()) return;
    MidiMessage m;
    m.status = (*bytes)[0];
    if (bytes->size() > 1) m.data1 = (*bytes)[1];
    if (bytes->size() > 2) m.data2 = (*bytes)[2];
    if (!port->queue.Push(MidiMessage(m))) port->dropped.fetch_add(1, std::memory_order_relaxed);
  }
};

namespace {

RtMidi::Api ToRtMidi(MidiApi api) {
  if (api == MidiApi::Auto) api = ::access("/dev/snd/seq", R_OK | W_OK) == 0 ? MidiApi::Alsa : MidiApi::Jack;
  return api == MidiApi::Alsa ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK;
}

// Whether a JACK server runs, asked without starting one. RtMidi's JACK ports leak their buffers
// when no server answers, and the controllers are looked for every few seconds.
bool JackServerRuns() {
  jack_status_t status{};
  jack_client_t* client = jack_client_open("twindeck-midi-check", JackNoStartServer, &status);
  if (!client) return false;
  jack_client_close(client);
  return true;
}

// The device part of a port's name ("client:port" under JACK, "client:port nn:mm" under ALSA).
std::string DeviceOf(const std::string& port) { return port.substr(0, port.find(':')); }

}  // namespace

MidiInput::MidiInput(MidiApi api, std::string clientName) : api_(api), clientName_(std::move(clientName)) {}

MidiInput::~MidiInput() = default;

void MidiInput::Poll() {
  std::vector<std::string> names;
  std::vector<std::string> outputs;
  if (ToRtMidi(api_) == RtMidi::UNIX_JACK && !JackServerRuns()) {
    if (available_) Log::Warning("MIDI is not available: no JACK server runs");
    available_ = false;
  } else {
    try {
      RtMidiIn probe(ToRtMidi(api_), clientName_ + "-probe");
      for (unsigned i = 0; i < probe.getPortCount(); ++i) names.push_back(probe.getPortName(i));
      RtMidiOut outProbe(ToRtMidi(api_), clientName_ + "-probe");
      for (unsigned i = 0; i < outProbe.getPortCount(); ++i) outputs.push_back(outProbe.getPortName(i));
      available_ = true;
    } catch (const RtMidiError& e) {
      if (available_) Log::Warning(std::string("MIDI is not available: ") + e.what());
      available_ = false;
    }
  }
  // Our own clients' ports are no controllers.
  std::erase_if(names, [&](const std::string& n) { return n.rfind(clientName_, 0) == 0; });
  std::erase_if(outputs, [&](const std::string& n) { return n.rfind(clientName_, 0) == 0; });
  std::erase_if(ports_, [&](const std::unique_ptr<Port>& p) {
    if (std::find(names.begin(), names.end(), p->name) != names.end()) return false;
    Log::Info("MIDI controller gone: " + p->name);
    return true;
  });
  for (unsigned i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    if (std::any_of(ports_.begin(), ports_.end(), [&](const auto& p) { return p->name == name; })) continue;
    auto port = std::make_unique<Port>();
    port->name = name;
    try {
      port->in = std::make_unique<RtMidiIn>(ToRtMidi(api_), clientName_);
      // The list may have changed since it was read: open the port by its name.
      for (unsigned k = 0; k < port->in->getPortCount(); ++k) {
        if (port->in->getPortName(k) != name) continue;
        port->in->setCallback(&Port::Received, port.get());
        port->in->openPort(k, "in");
        break;
      }
      if (!port->in->isPortOpen()) continue;
      const auto out = std::find_if(outputs.begin(), outputs.end(),
                                    [&](const std::string& o) { return DeviceOf(o) == DeviceOf(name); });
      if (out != outputs.end()) {
        port->out = std::make_unique<RtMidiOut>(ToRtMidi(api_), clientName_);
        for (unsigned k = 0; k < port->out->getPortCount(); ++k)
          if (port->out->getPortName(k) == *out) port->out->openPort(k, "out");
      }
    } catch (const RtMidiError& e) {
      Log::Warning("MIDI controller " + name + " could not be opened: " + e.what());
      continue;
    }
    Log::Info("MIDI controller found: " + name);
    ports_.push_back(std::move(port));
  }
}

void MidiInput::Drain(std::vector<MidiMessage>& out) {
  for (auto& port : ports_) {
    MidiMessage m;
    while (port->queue.Pop(m)) out.push_back(m);
  }
}

void MidiInput::SendNote(int channel, int note, int velocity) {
  const std::vector<unsigned char> bytes = {static_cast<unsigned char>(0x90 | (channel & 0x0F)),
                                            static_cast<unsigned char>(note & 0x7F),
                                            static_cast<unsigned char>(std::clamp(velocity, 0, 127))};
  for (auto& port : ports_) {
    if (!port->out || !port->out->isPortOpen()) continue;
    try {
      port->out->sendMessage(&bytes);
    } catch (const RtMidiError& e) {
      Log::Warning("MIDI controller " + port->name + ": " + e.what());
    }
  }
}

std::vector<std::string> MidiInput::openPorts() const {
  std::vector<std::string> names;
  for (const auto& port : ports_) names.push_back(port->name);
  return names;
}

uint64_t MidiInput::dropped() const {
  uint64_t n = 0;
  for (const auto& port : ports_) n += port->dropped.load(std::memory_order_relaxed);
  return n;
}

}  // namespace engine
