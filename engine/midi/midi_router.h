#pragma once
// Turns raw MIDI messages into console controls by a mapping: buttons (a note on presses, a note
// off or velocity 0 releases), absolute controls as 0 … 1 (14-bit where the mapping pairs two
// controls: the most significant half sets the value at once, the least significant half that
// follows refines it), and jog wheels as relative turns (two's-complement-around-64 ticks:
// 1 … 63 forwards, 65 … 127 backwards) that scratch while the wheel's touch sensor is held and
// nudge otherwise. Messages the mapping does not name are counted and ignored. Main thread.
#include <cstdint>
#include <optional>

#include "engine/midi/midi_mapping.h"

namespace engine {

struct MidiControl {
  MidiAction action = MidiAction::Play;
  MidiDeck deck = MidiDeck::None;
  int index = 0;
  float value = 0;       // buttons 1 pressed, 0 released; absolute controls 0 … 1
  double turns = 0;      // jog wheels: how far the wheel turned (negative: backwards)
  bool scratch = false;  // jog wheels: touched (scratch) or not (nudge)
  bool touch = false;    // jog wheels: the touch sensor changed (value 1 touched, 0 let go)
};

class MidiRouter {
 public:
  void SetMapping(MidiMapping mapping);
  const MidiMapping& mapping() const { return mapping_; }

  // One message of up to three bytes; a control when the mapping names it.
  std::optional<MidiControl> Route(uint8_t status, uint8_t data1, uint8_t data2);
  uint64_t unknownMessages() const { return unknown_; }

 private:
  struct State {
    int msb = 0;
    bool touched = false;
  };
  MidiMapping mapping_;
  std::vector<State> states_;  // one per binding
  uint64_t unknown_ = 0;
};

}  // namespace engine
