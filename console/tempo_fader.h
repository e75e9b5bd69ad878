#pragma once
// A deck's tempo fader: a slider whose middle is the track's own tempo and whose ends are the
// range set in the settings panel ("twindeck.tempoRange": 8, 16 or 50 percent; 8 when unset; read
// at start and whenever NextRange switches it). Its
// factor goes to the deck's voice as the voice's tempo, beside the pitch that the pitch effect
// and scratching set, so the two compose. A double tap sets it back to the middle; a nudge bends
// the rate for as long as it is held without moving the fader. Main thread only.
#include "engine/ui/slider.h"

namespace engine {
class Node;
}

namespace console {

class TempoFader : public engine::Slider {
 public:
  static constexpr const char* kRangeKey = "twindeck.tempoRange";
  static constexpr int kRanges[] = {8, 16, 50};

  engine::Node* disk = nullptr;  // the deck's platter, with its voice

  // The range in percent the settings give (one of kRanges).
  static int RangePercent();
  // The next range after the current one, stored; returns it.
  static int NextRange();

  // The fader's factor, 1 in the middle.
  double faderRate() const;
  // Moves the fader to `rate`, within its range; false (and moved to the nearest end) outside it.
  bool SetFaderRate(double rate);
  // A temporary bend on top of the fader (0.04: 4 % faster); 0 ends it.
  void SetBend(double bend);
  // What the voice plays at from this fader: faderRate with the bend.
  double rate() const { return faderRate() * (1.0 + bend_); }

  void Start() override;
  void Update() override;
  void OnDoubleClick() override;

 private:
  void Push();

  int range_ = 8;
  int generation_ = 0;
  double bend_ = 0.0;
};

}  // namespace console
