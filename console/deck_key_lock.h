#pragma once
// A deck's KEY button: key lock for the deck's voice, so that the tempo fader, its nudges and
// SYNC change the tempo and keep the key. Off by default; kept per deck ("twindeck.keyLockLeft",
// "twindeck.keyLockRight"). It works on the tempo fader's rate only: the pitch effect still bends
// the pitch, and while the platter is held or scratched (a jog wheel too) the stretcher stands
// aside, so scratches and backspins sound as without it; let go, it takes over again with a
// crossfade. While it is on the button's label is lit and the lock mark beside the deck's BPM
// shows. The stretcher is made when the deck starts. Main thread only.
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class Label;
class Node;
}  // namespace engine

namespace console {

class DeckKeyLock : public engine::Component {
 public:
  static constexpr const char* kLeftKey = "twindeck.keyLockLeft";
  static constexpr const char* kRightKey = "twindeck.keyLockRight";
  static constexpr const char* kMark = "\U0001F512";  // a padlock

  engine::Node* disk = nullptr;    // the deck's platter, with its voice and turntable
  std::string storeKey;            // kLeftKey or kRightKey
  engine::Label* label = nullptr;  // the button's "KEY"
  engine::Label* mark = nullptr;   // beside the deck's BPM
  engine::Color lit, unlit;        // the label's colours, on and off

  bool on() const { return on_; }
  void SetOn(bool on);  // stored
  void Toggle() { SetOn(!on_); }

  void Start() override;
  void Update() override;

 private:
  void Show();

  bool on_ = false;
};

}  // namespace console
