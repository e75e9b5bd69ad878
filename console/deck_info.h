#pragma once
// What a DJ reads off a deck: the title of the song on its voice, the elapsed and remaining
// time, and the tempo when the song's name carries it (the demo packs name their songs
// "<title> <bpm>"; other files show no tempo); with a `preset` label also the current preset.
// Labels are set with the scene and may be absent. Texts change only when what they show
// changes. Main thread only.
#include <string>

#include "engine/core/component.h"

namespace engine {
class Label;
class Node;
}  // namespace engine

namespace console {

class DeckInfo : public engine::Component {
 public:
  engine::Node* disk = nullptr;  // the deck's platter, with its voice
  engine::Node* root = nullptr;  // "UI Root", for the preset (with `preset` only)
  engine::Label* title = nullptr;
  engine::Label* time = nullptr;
  engine::Label* tempo = nullptr;
  engine::Label* preset = nullptr;

  struct Parsed {
    std::string title;
    int bpm = 0;  // 0: not known
  };
  // "Asphalt Poetry 90" gives "Asphalt Poetry" at 90 BPM; a name without a plausible tempo
  // (40 ... 250) at its end is all title.
  static Parsed ParseName(const std::string& name);
  // "1:05 / -2:10": elapsed and remaining, whole seconds.
  static std::string Clock(double elapsed, double length);

  void Update() override;

 private:
  static void Set(engine::Label* label, const std::string& text);
};

}  // namespace console
