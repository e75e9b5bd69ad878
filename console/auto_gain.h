#pragma once
// Auto-gain: when switched on in the settings ("twindeck.autoGain" 1), each deck's voice gets the
// gain that brings its track's integrated loudness to the target ("twindeck.autoGainTarget" in
// LUFS, -14 when unset; read when the deck starts), before the deck's effects; off (the default), or for a track
// without a loudness, the gain is 1 and the console's levels are as they were. Main thread only.
#include "engine/core/component.h"

namespace engine {
class Node;
}

namespace console {

class DeckTempo;

class AutoGain : public engine::Component {
 public:
  static constexpr const char* kOnKey = "twindeck.autoGain";
  static constexpr const char* kTargetKey = "twindeck.autoGainTarget";
  static constexpr double kDefaultTarget = -14.0;
  // At most this much louder (dB), so a quiet intro or a near-silent file is not blown up.
  static constexpr double kMaxBoostDb = 12.0;

  engine::Node* disk = nullptr;
  DeckTempo* tempo = nullptr;  // the deck's analysis

  static bool On();
  static void SetOn(bool on);
  // The gain for a track of `lufs` at `target`.
  static double GainFor(double lufs, double target);

  void Start() override;
  void Update() override;

 private:
  double target_ = kDefaultTarget;
};

}  // namespace console
