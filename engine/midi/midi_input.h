#pragma once
// The MIDI controllers plugged in: every input port the system offers is opened (through the
// ALSA sequencer where /dev/snd/seq exists, JACK MIDI otherwise), ports that appear later are
// found by Poll, and ports that vanish are forgotten. Messages travel from each port's driver
// thread to the main thread through a queue of the port's own. Notes sent back (LED feedback)
// go to every output port of the same device. Main thread.
#include <cstdint>
#include <memory>
#include <string>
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

  // Opens the ports that appeared since the last call and closes the ones gone; logs both.
  void Poll();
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
  MidiApi api_;
  std::string clientName_;
  bool available_ = false;
  std::vector<std::unique_ptr<Port>> ports_;
};

}  // namespace engine
