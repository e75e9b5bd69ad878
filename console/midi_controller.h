#pragma once
// MIDI controllers driving the console: the mapping (the user's own in the persistent folder's
// Controllers/mapping.json, else the shipped generic two-deck one) routes notes and controls to
// the console's own controls, found by their node names under `console`: transport buttons,
// volume faders, the crossfader, tempo faders, the effect and equaliser knobs, SYNC, CUE, beat
// loops, the jog wheels (a JogWheel on each platter), the sample pads and, through `load`, the
// library's selected track. Controllers are looked for every 2 s. Not run headless (no
// controller there). MIDI learn records the next control moved for a chosen action and keeps the
// result as the user's own mapping. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/midi/midi_input.h"
#include "engine/midi/midi_learn.h"
#include "engine/midi/midi_router.h"

namespace engine {
class Node;
}  // namespace engine

namespace console {

class JogWheel;
class Pad;

class MidiController : public engine::Component {
 public:
  static constexpr double kPollSeconds = 2.0;

  engine::Node* console = nullptr;
  std::function<void(bool left)> load;  // loads the library's selected track to a deck
  // Raised when learning starts or stops (false) and when it records its control (true).
  engine::Event<bool> learnChanged;

  // The persistent folder's Controllers/mapping.json, and the shipped generic-two-deck.json.
  static std::string UserMappingPath();
  static std::string ShippedMappingPath();

  MidiController();
  ~MidiController() override;

  // Replaces the mapping with the file's; on an error logs it (file and line) and keeps the
  // mapping in use. False on an error.
  bool LoadMapping(const std::string& path);
  // MIDI learn: the next note or control a controller sends is recorded for `target` in place of
  // its entry, and the mapping saved as the user's own; until then the messages act on nothing.
  void StartLearning(const engine::MidiLearnTarget& target);
  void StopLearning();
  // Waiting for the control to learn.
  bool learning() const { return learn_ && !learn_->complete(); }
  // Why the last control learned could not be saved; empty when it was.
  const std::string& saveError() const { return saveError_; }
  // Drops the user's own mapping for the shipped one; false (logged) when the file stays.
  bool UseShippedMapping();

  // One message from a controller: learned, or routed and acted on.
  void Receive(const engine::MidiMessage& message);
  // Acts on one routed control.
  void Apply(const engine::MidiControl& control);
  const engine::MidiRouter& router() const { return router_; }
  // Messages received from controllers, known or not.
  uint64_t received() const { return received_; }
  // Drives the console from these controllers instead (a headless run opens none of its own).
  void UseInput(std::unique_ptr<engine::MidiInput> input) { input_ = std::move(input); }
  const engine::MidiInput* input() const { return input_.get(); }
  // The LED notes (play, cue and sync state) that changed since the last call, as note-on
  // messages (velocity 127 lit, 0 dark); every LED once after a mapping or controller change.
  std::vector<engine::MidiMessage> LedChanges();

  void Start() override;
  void Update() override;

 private:
  engine::Node* Find(const std::string& name) const;
  void Learned(const engine::MidiBinding& binding);
  Pad* FindPad(int index) const;
  JogWheel* FindJog(bool left);
  bool LedLit(const engine::MidiBinding& binding) const;

  engine::MidiRouter router_;
  std::unique_ptr<engine::MidiInput> input_;
  std::vector<engine::MidiMessage> messages_;  // this frame's, kept to spare an allocation a frame
  double untilPoll_ = 0;
  std::vector<int> leds_;  // per binding: -1 not sent yet, else the state sent
  int ledResends_ = 0;
  uint64_t received_ = 0;
  std::optional<engine::MidiLearn> learn_;
  std::string saveError_;
  JogWheel* jogs_[2] = {};  // left, right
};

}  // namespace console
