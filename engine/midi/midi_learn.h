#pragma once
// MIDI learn: the entry for one chosen action made from the next control the user moves. A note
// on (velocity above 0) or a control change completes it; a jog wheel needs its control, and a
// note before it is the wheel's touch sensor. For a moment after that, the message that belongs
// with it refines the entry: the low half of a 14-bit control (the control 32 above, on the same
// channel) and a jog wheel's touch note. Times in seconds of any steady clock. Main thread.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/midi/midi_mapping.h"

namespace engine {

struct MidiLearnTarget {
  MidiAction action = MidiAction::Play;
  MidiDeck deck = MidiDeck::None;
  int index = 0;  // pads (0 …) and loops (beats)
  // "LEFT PLAY", "CROSSFADER", "PAD 3" (counted from 1), "RIGHT LOOP 4".
  std::string Text() const;
};

class MidiLearn {
 public:
  static constexpr double kRefineSeconds = 1.0;

  // Every action a user can learn, deck by deck, then the crossfader and the pads.
  static const std::vector<MidiLearnTarget>& Targets();

  explicit MidiLearn(MidiLearnTarget target) : target_(target) {}
  const MidiLearnTarget& target() const { return target_; }
  bool complete() const { return complete_; }

  // A message while learning: the entry once it is complete, or refined afterwards; nothing for a
  // message that does not belong to it (after completion: one that the caller should route).
  std::optional<MidiBinding> Take(uint8_t status, uint8_t data1, uint8_t data2, double now);

 private:
  MidiLearnTarget target_;
  MidiBinding binding_;
  bool complete_ = false;
  double completedAt_ = 0;
};

}  // namespace engine
