#pragma once
// The beat grid over a deck's waveform overview: a transparent picture of the waveform's size with
// a faint line at every beat and a stronger one at every bar (four beats from the first beat);
// where beats would lie closer than kMinBeatPixels only the bars are drawn. Drawn again only when
// the deck's track or its analysis changes. Main thread only.
#include <memory>

#include "engine/core/component.h"

namespace engine {
class Node;
class SoundClip;
class TextureWidget;
}  // namespace engine

namespace console {

class DeckTempo;

class BeatMarkers : public engine::Component {
 public:
  static constexpr int kBeatsPerBar = 4;
  static constexpr double kMinBeatPixels = 4.0;

  engine::Node* disk = nullptr;
  DeckTempo* tempo = nullptr;
  engine::TextureWidget* picture = nullptr;  // sized by the scene (texture and widget)

  void Update() override;
  // Lines drawn at the last redraw: beats and, among them, bars.
  int beatLines() const { return beatLines_; }
  int barLines() const { return barLines_; }

 private:
  void Draw();

  std::weak_ptr<engine::SoundClip> clip_;
  bool drawnKnown_ = false;
  double drawnBpm_ = -1.0;
  int beatLines_ = 0, barLines_ = 0;
};

}  // namespace console
