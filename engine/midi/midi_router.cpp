/*
 * Finds the first binding, in mapping order, that fits a message and turns the data bytes into a
 * control value. SetMapping also resets the touch and high-half memory that Route keeps for each
 * binding. That memory lets a later wheel turn report scratch and a later low half complete its
 * value.
 */
#include "engine/midi/midi_router.h"

namespace engine {

void MidiRouter::SetMapping(MidiMapping mapping) {
  mapping_ = std::move(mapping);
  states_.assign(mapping_.bindings().size(), State{});
}

std::optional<MidiControl> MidiRouter::Route(uint8_t status, uint8_t data1, uint8_t data2) {
  const int type = status & 0xF0;
  const int channel = status & 0x0F;
  const bool noteOn = type == 0x90 && data2 > 0;
  const bool noteOff = type == 0x80 || (type == 0x90 && data2 == 0);
  const bool control = type == 0xB0;
  const auto& bindings = mapping_.bindings();
  for (size_t i = 0; i < bindings.size(); ++i) {
    const MidiBinding& b = bindings[i];
    if (b.channel != channel) continue;
    State& state = states_[i];
    MidiControl c{b.action, b.deck, b.index};
    if (b.action == MidiAction::Jog && (noteOn || noteOff) && data1 == b.touch) {
      state.touched = noteOn;
      c.touch = true;
      c.scratch = noteOn;
      c.value = noteOn ? 1.0f : 0.0f;
      return c;
    }
    if (b.kind == MidiBinding::Kind::Note && (noteOn || noteOff) && data1 == b.number) {
      c.value = noteOn ? 1.0f : 0.0f;
      return c;
    }
    if (b.kind != MidiBinding::Kind::Control || !control) continue;
    if (b.action == MidiAction::Jog && data1 == b.number) {
      // 127 gives -1 tick, which is 1/128 of a turn backwards at the default ticksPerTurn.
      const int ticks = data2 < 64 ? data2 : data2 - 128;
      c.turns = double(ticks) / b.ticksPerTurn;
      c.scratch = state.touched;
      return c;
    }
    if (data1 == b.number) {
      state.msb = data2;
      // A high half of 127 alone gives 16256 / 16383, about 0.992; a low half of 127 then brings
      // it to 1.
      c.value = b.lsb >= 0 ? float(data2 << 7) / 16383.0f : float(data2) / 127.0f;
      return c;
    }
    if (b.lsb >= 0 && data1 == b.lsb) {
      c.value = float((state.msb << 7) | data2) / 16383.0f;
      return c;
    }
  }
  ++unknown_;
  return std::nullopt;
}

}  // namespace engine
