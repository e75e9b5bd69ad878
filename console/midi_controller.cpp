/*
 * Lets a MIDI controller work the console and lights its LEDs. Each frame Update looks for ports,
 * drains the waiting messages through Receive and then sends the LED changes they and the screen
 * have caused. Receive gives a message to a running learn first, and otherwise has the router turn
 * it into a control that Apply carries out on the console's own nodes, found by name. The mapping
 * is the user's file or else the shipped one, and learning writes to the user's file. LED states
 * are remembered by binding index, so they are cleared whenever the mapping changes.
 */
#include "console/midi_controller.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "console/beat_looper.h"
#include "console/deck_sync.h"
#include "console/headphone_cue.h"
#include "console/jog_wheel.h"
#include "console/pad.h"
#include "console/pad_creator.h"
#include "console/ui_knob.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/paths.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"

namespace console {

using engine::MidiAction;

MidiController::MidiController() = default;
MidiController::~MidiController() = default;

bool MidiController::LoadMapping(const std::string& path) {
  engine::MidiMappingError error;
  // On failure the router is left alone, so the mapping in use before stays in force.
  auto mapping = engine::MidiMapping::Load(path, error);
  if (!mapping) {
    engine::Log::Warning("MIDI mapping not used: " + error.Text());
    return false;
  }
  engine::Log::Info("MIDI mapping: " + (mapping->name().empty() ? path : mapping->name()));
  router_.SetMapping(std::move(*mapping));
  // The remembered states belong to the old bindings; clearing them makes the next update send
  // every LED afresh.
  leds_.clear();
  return true;
}

std::string MidiController::UserMappingPath() {
  return engine::Paths::PersistentDataPath() + "/Controllers/mapping.json";
}

std::string MidiController::ShippedMappingPath() {
  return engine::Paths::DataPath() + "/Controllers/generic-two-deck.json";
}

void MidiController::Start() {
  std::error_code ec;
  // A user mapping that is missing or does not load falls back to the shipped one. The error code
  // keeps the existence test from throwing.
  if (!std::filesystem::exists(UserMappingPath(), ec) || !LoadMapping(UserMappingPath()))
    LoadMapping(ShippedMappingPath());
  const auto* engine = engine::Engine::Instance();
  // Without an input Update returns at once, so a headless run has its mapping but no ports.
  if (input_ || (engine && engine->Options().headless)) return;
  input_ = std::make_unique<engine::MidiInput>();
}

void MidiController::Update() {
  if (!input_) return;
  // Unscaled time keeps the port search going at its pace when the game time is slowed or stopped.
  if ((untilPoll_ -= engine::Time::unscaledDeltaTime) <= 0) {
    untilPoll_ = kPollSeconds;
    input_->ScanInBackground();
  }
  const size_t before = input_->openPorts().size();
  if (input_->ApplyFinishedScan()) {
    // A controller just plugged in may miss notes while its connection settles: its LEDs are
    // sent now and once more after the next scan.
    const bool plugged = input_->openPorts().size() != before;
    if (plugged || ledResends_ > 0) leds_.clear();
    // A new port sets one resend; the next finished scan clears the states again and brings the
    // count back to 0.
    ledResends_ = plugged ? 1 : std::max(0, ledResends_ - 1);
  }
  messages_.clear();
  input_->Drain(messages_);
  for (const auto& m : messages_) Receive(m);
  // Comes after the messages, so an LED already shows what this frame's presses did. The low four
  // bits of the status are the channel.
  for (const auto& led : LedChanges()) input_->SendNote(led.status & 0x0F, led.data1, led.data2);
}

void MidiController::StartLearning(const engine::MidiLearnTarget& target) {
  // Replaces a learn still in progress, so the latest target counts.
  learn_.emplace(target);
  learnChanged.Raise(false);
}

void MidiController::StopLearning() {
  // Listeners hear nothing when no learn was running.
  if (!learn_) return;
  learn_.reset();
  learnChanged.Raise(false);
}

bool MidiController::UseShippedMapping() {
  StopLearning();
  std::error_code ec;
  // Removing a file that does not exist is no error, so without a user mapping this still goes on
  // to load the shipped one.
  std::filesystem::remove(UserMappingPath(), ec);
  if (ec) {
    engine::Log::Warning("MIDI mapping " + UserMappingPath() + " could not be removed: " + ec.message());
    return false;
  }
  return LoadMapping(ShippedMappingPath());
}

void MidiController::Learned(const engine::MidiBinding& binding) {
  // The binding is learned into a copy, which then replaces the router's mapping as a whole.
  engine::MidiMapping mapping = router_.mapping();
  mapping.Learn(binding);
  router_.SetMapping(mapping);
  leds_.clear();
  const std::string what = binding.kind == engine::MidiBinding::Kind::Note ? "note " : "control ";
  // Needs learn_ to be set still, so Receive must not reset it before this call. Channels are
  // counted from 0 inside and shown from 1.
  engine::Log::Info("MIDI learn: " + learn_->target().Text() + " is " + what + std::to_string(binding.number) +
                    " on channel " + std::to_string(binding.channel + 1));
  saveError_.clear();
  // A failed save leaves the learned binding working for this run, with the reason kept in
  // saveError_.
  if (!mapping.Save(UserMappingPath(), saveError_)) engine::Log::Warning("MIDI mapping not saved: " + saveError_);
  learnChanged.Raise(true);
}

void MidiController::Receive(const engine::MidiMessage& m) {
  ++received_;
  if (learn_) {
    // Read before Take, so it tells whether the learn was still open when this message arrived.
    const bool waiting = !learn_->complete();
    if (const auto binding = learn_->Take(m.status, m.data1, m.data2, engine::Time::unscaledTime)) {
      Learned(*binding);
      return;
    }
    // While the learn waits, messages are swallowed, so moving a control to teach it does not also
    // work the deck.
    if (waiting) return;
    learn_.reset();  // past what belongs with the learned control: it acts again
  }
  if (const auto control = router_.Route(m.status, m.data1, m.data2)) Apply(*control);
}

// A node or component missing from the scene counts as unlit.
bool MidiController::LedLit(const engine::MidiBinding& b) const {
  const std::string side = b.deck == engine::MidiDeck::Left ? "Left" : "Right";
  switch (b.action) {
    case MidiAction::Play: {
      engine::Node* disk = Find(side + "Disk");
      const auto* voice = disk ? disk->GetComponent<engine::AudioVoice>() : nullptr;
      return voice && voice->isPlaying();
    }
    case MidiAction::Cue: {
      engine::Node* mixer = Find("Mixer");
      const auto* cue = mixer ? mixer->GetComponent<HeadphoneCue>() : nullptr;
      return cue && cue->cued(b.deck == engine::MidiDeck::Left);
    }
    case MidiAction::Sync: {
      engine::Node* node = Find(side + "SyncBtn");
      const auto* sync = node ? node->GetComponent<DeckSync>() : nullptr;
      return sync && sync->holding();
    }
    default:
      return false;
  }
}

std::vector<engine::MidiMessage> MidiController::LedChanges() {
  const auto& bindings = router_.mapping().bindings();
  // New places hold -1, which is neither lit nor unlit, so the first pass sends each LED its
  // state, dark ones included.
  leds_.resize(bindings.size(), -1);
  std::vector<engine::MidiMessage> changes;
  for (size_t i = 0; i < bindings.size(); ++i) {
    const engine::MidiBinding& b = bindings[i];
    if (!b.led || b.kind != engine::MidiBinding::Kind::Note) continue;
    const int lit = LedLit(b) ? 1 : 0;
    if (leds_[i] == lit) continue;
    leds_[i] = lit;
    // A note-on message: channel 2 gives status 0x92, with velocity 127 for lit and 0 for dark.
    changes.push_back({uint8_t(0x90 | b.channel), uint8_t(b.number), uint8_t(lit ? 127 : 0)});
  }
  return changes;
}

engine::Node* MidiController::Find(const std::string& name) const {
  return console ? console->FindDescendant(name) : nullptr;
}

// A wheel sends up to a thousand messages a second: its deck's is looked up once.
JogWheel* MidiController::FindJog(bool left) {
  // A reference into the cache, so the assignment below fills it. A wheel that was not found stays
  // null and is looked up again next time.
  JogWheel*& jog = jogs_[left ? 0 : 1];
  if (!jog)
    if (engine::Node* disk = Find(left ? "LeftDisk" : "RightDisk")) jog = disk->GetComponent<JogWheel>();
  return jog;
}

// Pads are numbered across the rows: pad 12 is the third of the second row.
Pad* MidiController::FindPad(int index) const {
  engine::Node* row = Find("Pads" + std::to_string(index / PadCreator::kPadsPerRow + 1));
  if (!row) return nullptr;
  for (const auto& child : row->children())
    if (auto* pad = child->GetComponent<Pad>(); pad && pad->padNum == index) return pad;
  return nullptr;
}

void MidiController::Apply(const engine::MidiControl& c) {
  const std::string side = c.deck == engine::MidiDeck::Left ? "Left" : "Right";
  // Splits press from release. Play, cue, loop and load act on the press alone, or letting go
  // would toggle them a second time; sync and pads use both.
  const bool pressed = c.value > 0.5f;
  auto slider = [&](const std::string& name) {
    if (engine::Node* node = Find(name))
      if (auto* s = node->GetComponent<engine::Slider>()) s->SetValue(c.value);
  };
  auto knob = [&](const std::string& name) {
    if (engine::Node* node = Find(name))
      if (auto* k = node->GetComponent<UIKnob>()) k->SetValue(c.value);
  };
  switch (c.action) {
    // Clicks the button on screen, so the controller takes the same path as a finger there.
    case MidiAction::Play:
      if (engine::Node* transport = Find(side + "Transport"); transport && pressed)
        if (engine::Node* play = transport->FindChild("PlayBtn"))
          if (auto* button = play->GetComponent<engine::Button>()) button->Click();
      break;
    case MidiAction::Cue:
      if (Find("Mixer") && pressed)
        if (auto* cue = Find("Mixer")->GetComponent<HeadphoneCue>()) cue->ToggleCue(c.deck == engine::MidiDeck::Left);
      break;
    case MidiAction::Sync:
      // Pressed and let go as a finger: a tap syncs once, a long press holds the sync.
      if (engine::Node* node = Find(side + "SyncBtn"))
        if (auto* sync = node->GetComponent<DeckSync>()) sync->OnPress(pressed);
      break;
    case MidiAction::Tempo:
      slider(side + "Tempo");
      break;
    case MidiAction::Volume:
      slider(side + "Volume");
      break;
    case MidiAction::Crossfader:
      slider("CrossFade");
      break;
    case MidiAction::Low:
      knob(side + "LowKnob");
      break;
    case MidiAction::Mid:
      knob(side + "MidKnob");
      break;
    case MidiAction::High:
      knob(side + "HighKnob");
      break;
    case MidiAction::Flanger:
      knob(side + "FlangerKnob");
      break;
    case MidiAction::Echo:
      knob(side + "EchoKnob");
      break;
    case MidiAction::Distortion:
      knob(side + "DistorKnob");
      break;
    case MidiAction::Pitch:
      knob(side + "PitchKnob");
      break;
    case MidiAction::Loop:
      if (engine::Node* node = Find(side + "Deck"); node && pressed)
        if (auto* looper = node->GetComponent<BeatLooper>()) looper->ToggleLoop(c.index);
      break;
    case MidiAction::Jog:
      // For a touch message `scratch` says whether the wheel is held; for a turn it says whether
      // to scratch or nudge.
      if (JogWheel* jog = FindJog(c.deck == engine::MidiDeck::Left))
        c.touch ? jog->Touch(c.scratch) : jog->Turn(c.turns, c.scratch);
      break;
    case MidiAction::Pad:
      if (Pad* pad = FindPad(c.index)) pressed ? pad->Press() : pad->Release();
      break;
    case MidiAction::Load:
      // `load` may be unset, in which case the press does nothing.
      if (pressed && load) load(c.deck == engine::MidiDeck::Left);
      break;
  }
}

}  // namespace console
