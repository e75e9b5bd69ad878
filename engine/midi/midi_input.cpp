#include "engine/midi/midi_input.h"

#include <RtMidi.h>
#include <jack/jack.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

#include "engine/audio/spsc_queue.h"
#include "engine/core/log.h"
#include "engine/core/main_loop_wake.h"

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
    // The frame loop handles the message now rather than at its next frame.
    MainLoopWake::Instance().Wake();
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

MidiInput::~MidiInput() {
  if (worker_.joinable()) {
    worker_.request_stop();
    worker_.join();
  }
}

MidiInput::Scan MidiInput::ScanPorts(const std::vector<std::string>& open) const {
  Scan scan;
  std::vector<std::string> outputs;
  if (ToRtMidi(api_) == RtMidi::UNIX_JACK && !JackServerRuns()) {
    scan.unavailable = "no JACK server runs";
    scan.serverGone = true;
  } else {
    try {
      RtMidiIn probe(ToRtMidi(api_), clientName_ + "-probe");
      for (unsigned i = 0; i < probe.getPortCount(); ++i) scan.present.push_back(probe.getPortName(i));
      RtMidiOut outProbe(ToRtMidi(api_), clientName_ + "-probe");
      for (unsigned i = 0; i < outProbe.getPortCount(); ++i) outputs.push_back(outProbe.getPortName(i));
    } catch (const RtMidiError& e) {
      scan.unavailable = e.what();
    }
  }
  // Our own clients' ports are no controllers.
  std::erase_if(scan.present, [&](const std::string& n) { return n.rfind(clientName_, 0) == 0; });
  std::erase_if(outputs, [&](const std::string& n) { return n.rfind(clientName_, 0) == 0; });
  for (const std::string& name : scan.present) {
    if (std::find(open.begin(), open.end(), name) != open.end()) continue;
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
      scan.warnings.push_back("MIDI controller " + name + " could not be opened: " + e.what());
      continue;
    }
    scan.opened.push_back(std::move(port));
  }
  return scan;
}

void MidiInput::Apply(Scan scan, std::vector<std::unique_ptr<Port>>& gone) {
  if (scan.unavailable && available_) Log::Warning("MIDI is not available: " + *scan.unavailable);
  available_ = !scan.unavailable;
  for (const std::string& warning : scan.warnings) Log::Warning(warning);
  for (auto it = ports_.begin(); it != ports_.end();) {
    if (std::find(scan.present.begin(), scan.present.end(), (*it)->name) != scan.present.end()) {
      ++it;
      continue;
    }
    Log::Info("MIDI controller gone: " + (*it)->name);
    // libjack crashes closing a client of a server that stopped once a later client failed to
    // connect, as the look that found the server gone did: such a port is kept, unclosed.
    if (scan.serverGone)
      KeepUnclosed(std::move(*it));
    else
      gone.push_back(std::move(*it));
    it = ports_.erase(it);
  }
  for (auto& port : scan.opened) {
    const bool known = std::any_of(ports_.begin(), ports_.end(), [&](const auto& p) { return p->name == port->name; });
    if (known) {
      gone.push_back(std::move(port));
      continue;
    }
    Log::Info("MIDI controller found: " + port->name);
    ports_.push_back(std::move(port));
  }
}

// Main thread. Never freed, so never closed: a few kilobytes for each port of a stopped server.
void MidiInput::KeepUnclosed(std::unique_ptr<Port> port) {
  static auto* const unclosed = new std::vector<std::unique_ptr<Port>>();
  unclosed->push_back(std::move(port));
}

void MidiInput::Poll() {
  std::vector<std::unique_ptr<Port>> gone;
  Apply(ScanPorts(openPorts()), gone);
}

void MidiInput::ScanInBackground() {
  {
    const std::lock_guard lock(mutex_);
    if (scanning_) return;
    scanning_ = true;
    request_ = openPorts();
  }
  if (!worker_.joinable()) worker_ = std::jthread([this](const std::stop_token& stop) { Work(stop); });
  wake_.notify_one();
}

bool MidiInput::ApplyFinishedScan() {
  std::optional<Scan> scan;
  {
    const std::lock_guard lock(mutex_);
    if (!finished_) return false;
    scan = std::move(finished_);
    finished_.reset();
    scanning_ = false;
  }
  std::vector<std::unique_ptr<Port>> gone;
  Apply(std::move(*scan), gone);
  if (!gone.empty()) {
    const std::lock_guard lock(mutex_);
    for (auto& port : gone) retired_.push_back(std::move(port));
  }
  return true;
}

// The worker: closes the retired ports and scans when asked, until stopped.
void MidiInput::Work(const std::stop_token& stop) {
  std::unique_lock lock(mutex_);
  while (wake_.wait(lock, stop, [&] { return request_.has_value(); })) {
    const std::vector<std::string> open = std::move(*request_);
    request_.reset();
    std::vector<std::unique_ptr<Port>> retired = std::move(retired_);
    retired_.clear();
    lock.unlock();
    retired.clear();
    Scan scan = ScanPorts(open);
    lock.lock();
    finished_ = std::move(scan);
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
