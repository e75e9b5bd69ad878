#pragma once
// Keys for the decks' beat controls, pressed without Ctrl, Command or Alt (those chords belong
// to the desk's shortcuts) and never while the file browser or the music library (whose search
// takes the typing) is open:
//   left deck   A sync   1 2 3 4 5 loop 1/2/4/8/16 beats   Z X jump -4/+4   C V jump -16/+16
//               Q W nudge down/up while held   D tempo fader to the middle   S key lock
//   right deck  L sync   6 7 8 9 0 loop 1/2/4/8/16 beats   N M jump -4/+4   , . jump -16/+16
//               O P nudge down/up while held   K tempo fader to the middle   J key lock
// A sync key held for the long-press time holds sync, as on the button. Main thread only.
#include "engine/core/component.h"

namespace engine {
class Node;
}

namespace console {

class BeatLooper;
class DeckKeyLock;
class DeckSync;
class TempoFader;

class BeatShortcuts : public engine::Component {
 public:
  struct Deck {
    DeckSync* sync = nullptr;
    BeatLooper* looper = nullptr;
    TempoFader* fader = nullptr;
    DeckKeyLock* keyLock = nullptr;
  };
  Deck left, right;
  engine::Node* libraryPanel = nullptr;  // shown while active

  void Update() override;
};

}  // namespace console
