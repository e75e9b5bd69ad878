#pragma once
// A controller mapping: which MIDI notes and control changes drive which console action, read
// from a JSON file (see docs/midi-controllers.md). Parse either gives the whole mapping or one
// error naming the file and the line; a caller keeps its previous mapping on an error.
// Main thread.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class MidiAction {
  Play,
  Cue,
  Sync,
  Tempo,
  Volume,
  Crossfader,
  Low,
  Mid,
  High,
  Flanger,
  Echo,
  Distortion,
  Pitch,
  Jog,
  Pad,
  Loop,
  Load
};
enum class MidiDeck { None, Left, Right };

struct MidiBinding {
  enum class Kind { Note, Control };
  MidiAction action = MidiAction::Play;
  MidiDeck deck = MidiDeck::None;
  int channel = 0;  // 0 … 15 (the file counts 1 … 16)
  Kind kind = Kind::Note;
  int number = 0;          // the note or the control (the most significant half of a 14-bit pair)
  int lsb = -1;            // the control carrying the least significant half, -1: 7 bits only
  int touch = -1;          // jog wheels: the note the wheel's touch sensor sends, -1: none
  int ticksPerTurn = 128;  // jog wheels: relative ticks in one turn of the wheel
  int index = 0;           // pads (0 …) and loops (beats)
  bool led = false;        // play, cue, sync: the state goes back to the controller as this note
};

struct MidiMappingError {
  std::string file;
  int line = 0;  // 1 …; 0 when the file could not be read at all
  std::string message;
  std::string Text() const;
};

class MidiMapping {
 public:
  static std::optional<MidiMapping> Parse(std::string_view text, const std::string& file, MidiMappingError& error);
  // Reads and parses a file of at most 1 MiB.
  static std::optional<MidiMapping> Load(const std::string& path, MidiMappingError& error);
  static const char* ActionName(MidiAction action);

  // The mapping as a mapping file, one entry a line.
  std::string Text() const;
  // Writes Text() to `path` whole (a new file moved over the old one), making its folder; false
  // with `error` set when it could not.
  bool Save(const std::string& path, std::string& error) const;
  // Puts `binding` in place of the entries for the same action of the same deck (and pad or
  // loop), and of those the same note or control would reach.
  void Learn(const MidiBinding& binding);
  void SetName(std::string name) { name_ = std::move(name); }

  const std::string& name() const { return name_; }
  const std::vector<MidiBinding>& bindings() const { return bindings_; }

 private:
  std::string name_;
  std::vector<MidiBinding> bindings_;
};

}  // namespace engine
