/*
 * Builds one binding out of a stream of raw messages, as a small state machine. Take remembers a
 * touch note while a jog wheel is being learned, fills binding_ when a fitting message arrives and
 * sets complete_, then for kRefineSeconds adds the parts that are still open. Targets lists the
 * choices, and Text turns one into its label with the action names of the mapping.
 */
#include "engine/midi/midi_learn.h"

#include <algorithm>
#include <cctype>

namespace engine {
namespace {

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return text;
}

// These carry a position that a second control can make finer; a jog wheel sends relative ticks,
// so it is left out.
bool Absolute(MidiAction a) {
  switch (a) {
    case MidiAction::Tempo:
    case MidiAction::Volume:
    case MidiAction::Crossfader:
    case MidiAction::Low:
    case MidiAction::Mid:
    case MidiAction::High:
    case MidiAction::Flanger:
    case MidiAction::Echo:
    case MidiAction::Distortion:
    case MidiAction::Pitch:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string MidiLearnTarget::Text() const {
  std::string text = deck == MidiDeck::None ? "" : deck == MidiDeck::Left ? "LEFT " : "RIGHT ";
  text += Upper(MidiMapping::ActionName(action));
  if (action == MidiAction::Pad) text += " " + std::to_string(index + 1);
  if (action == MidiAction::Loop) text += " " + std::to_string(index);
  return text;
}

const std::vector<MidiLearnTarget>& MidiLearn::Targets() {
  // Built once, on the first call: 14 actions and 5 loop lengths for each deck, then the
  // crossfader and 10 pads, 49 in all.
  static const std::vector<MidiLearnTarget> targets = [] {
    std::vector<MidiLearnTarget> list;
    constexpr MidiAction kDeckActions[] = {
        MidiAction::Play,  MidiAction::Cue,     MidiAction::Sync, MidiAction::Load,      MidiAction::Tempo,
        MidiAction::Jog,   MidiAction::Volume,  MidiAction::Low,  MidiAction::Mid,       MidiAction::High,
        MidiAction::Pitch, MidiAction::Flanger, MidiAction::Echo, MidiAction::Distortion};
    for (const MidiDeck deck : {MidiDeck::Left, MidiDeck::Right}) {
      for (const MidiAction action : kDeckActions) list.push_back({action, deck, 0});
      for (const int beats : {1, 2, 4, 8, 16}) list.push_back({MidiAction::Loop, deck, beats});
    }
    list.push_back({MidiAction::Crossfader, MidiDeck::None, 0});
    for (int pad = 0; pad < 10; ++pad) list.push_back({MidiAction::Pad, MidiDeck::None, pad});
    return list;
  }();
  return targets;
}

std::optional<MidiBinding> MidiLearn::Take(uint8_t status, uint8_t data1, uint8_t data2, double now) {
  const int type = status & 0xF0;
  const int channel = status & 0x0F;
  const bool noteOn = type == 0x90 && data2 > 0;
  const bool control = type == 0xB0;
  if (complete_) {
    if (now - completedAt_ > kRefineSeconds || channel != binding_.channel) return std::nullopt;
    // Control 7 pairs with 39 (7 + 32). Once lsb is set, later low halves no longer match and go
    // back to the caller for routing.
    const bool lowHalf = control && Absolute(binding_.action) && binding_.lsb < 0 && binding_.number < 32 &&
                         data1 == binding_.number + 32;
    const bool touch = noteOn && binding_.action == MidiAction::Jog && binding_.touch < 0;
    if (lowHalf) binding_.lsb = data1;
    if (touch) binding_.touch = data1;
    if (!lowHalf && !touch) return std::nullopt;
    return binding_;
  }
  if (!noteOn && !control) return std::nullopt;
  if (target_.action == MidiAction::Jog && noteOn) {
    binding_.touch = data1;  // the touch sensor, before the wheel turns
    binding_.channel = channel;
    return std::nullopt;
  }
  // A touch note from another channel is dropped, because a binding has a single channel for both
  // wheel and touch.
  if (target_.action == MidiAction::Jog && binding_.touch >= 0 && channel != binding_.channel) binding_.touch = -1;
  binding_.action = target_.action;
  binding_.deck = target_.deck;
  binding_.index = target_.index;
  binding_.channel = channel;
  binding_.kind = control ? MidiBinding::Kind::Control : MidiBinding::Kind::Note;
  binding_.number = data1;
  const bool hasLed =
      target_.action == MidiAction::Play || target_.action == MidiAction::Cue || target_.action == MidiAction::Sync;
  // A control change gets no light, since the state goes back as the learned note.
  binding_.led = hasLed && noteOn;
  complete_ = true;
  completedAt_ = now;
  return binding_;
}

}  // namespace engine
