#pragma once
// The headphone cue's controls: a CUE toggle per deck (pre-fader listen of that deck), the
// cue/master mix and the cue volume (knob values 0 … 1), and the output mode switch (stereo
// device only; split: left the master, right the headphones; two devices; JACK). Mix, volume and
// mode are stored under `twindeck.` keys and applied to every new audio graph at Start; the two
// modes with outputs of their own choose the audio backend, so they take effect at the next start.
// Main thread only.
#include <string>

#include "engine/audio/cue_bus.h"
#include "engine/core/component.h"

namespace engine {
class Label;
}

namespace console {

class UIKnob;

class HeadphoneCue : public engine::Component {
 public:
  static constexpr const char* kMixKey = "twindeck.cueMix";
  static constexpr const char* kVolumeKey = "twindeck.cueVolume";
  static constexpr const char* kModeKey = "twindeck.cueOutputMode";

  engine::Label* leftLabel = nullptr;  // "CUE", "CUE ON" while cued
  engine::Label* rightLabel = nullptr;
  engine::Label* modeLabel = nullptr;  // the output mode switch's caption
  UIKnob* mixKnob = nullptr;
  UIKnob* volumeKnob = nullptr;

  // The mode switch's caption for a mode.
  static std::string ModeText(engine::CueOutputMode mode);

  void ToggleCue(bool leftDeck);
  bool cued(bool leftDeck) const;
  void NextMode();

  void Start() override;

 private:
  void Apply();
  void OnKnob(UIKnob* knob, const char* key);

  bool cued_[2] = {false, false};  // left, right
  engine::CueOutputMode mode_ = engine::CueOutputMode::Stereo;
};

}  // namespace console
