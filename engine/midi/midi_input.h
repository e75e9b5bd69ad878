#pragma once
// The MIDI controllers plugged in: every input port the system offers is opened (through the
// ALSA sequencer where /dev/snd/seq exists, JACK MIDI otherwise), ports that appear later are
// found by a scan, and ports that vanish are forgotten. A scan opens a client of the MIDI system
// and each new port (milliseconds under JACK), so the app runs it on a worker of this object's
// own (ScanInBackground) that hands its opened ports to the main thread (ApplyFinishedScan) and
// closes the ones gone. Messages travel from each port's driver thread to the main thread through
// a queue of the port's own, and each one wakes the frame loop (MainLoopWake) to take it at once. Notes sent back (LED
// feedback) go to every output port of the same device. Main thread, but for the worker.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace engine {

struct MidiMessage {
  uint8_t status = 0, data1 = 0, data2 = 0;
};

enum class MidiApi { Auto, Alsa, Jack };

class MidiInput {
 public:
  explicit MidiInput(MidiApi api = MidiApi::Auto, std::string clientName = "twindeck");
  ~MidiInput();
  MidiInput(const MidiInput&) = delete;
  MidiInput& operator=(const MidiInput&) = delete;

  // Opens the ports that appeared since the last scan and closes the ones gone; logs both. Waits
  // for the scan.
  void Poll();
  // Asks the worker for a scan, unless one is under way; never waits.
  void ScanInBackground();
  // Takes in what a finished background scan found, as Poll does; never waits. True when a scan
  // was applied.
  bool ApplyFinishedScan();
  // Appends the messages that arrived since the last call (in order for each port).
  void Drain(std::vector<MidiMessage>& out);
  // A note to every controller's output (velocity 0 … 127).
  void SendNote(int channel, int note, int velocity);
  std::vector<std::string> openPorts() const;
  // Messages a full queue had to drop.
  uint64_t dropped() const;
  bool available() const { return available_; }

 private:
  struct Port;
  struct Scan {
    std::vector<std::string> present;  // the input ports the system offers
    std::vector<std::unique_ptr<Port>> opened;
    std::vector<std::string> warnings;
    std::optional<std::string> unavailable;  // why MIDI is not available
    bool serverGone = false;                 // JACK: the server the open ports belonged to stopped
  };
  // Any thread: lists the ports and opens those not among `open`.
  Scan ScanPorts(const std::vector<std::string>& open) const;
  void Apply(Scan scan, std::vector<std::unique_ptr<Port>>& gone);
  static void KeepUnclosed(std::unique_ptr<Port> port);
  void Work(const std::stop_token& stop);

  MidiApi api_;
  std::string clientName_;
  bool available_ = false;
  std::vector<std::unique_ptr<Port>> ports_;

  std::mutex mutex_;  // guards the four below
  std::condition_variable_any wake_;
  std::optional<std::vector<std::string>> request_;  // the open ports' names when a scan is asked for
  std::optional<Scan> finished_;
  std::vector<std::unique_ptr<Port>> retired_;  // closed by the worker
  bool scanning_ = false;
  std::jthread worker_;  // started with the first background scan; last, so it stops first
};

}  // namespace engine
