#pragma once
// A deck's waveform: a new renderer (WaveRenderer on a child node with a texture widget of
// `size`) for each new clip on the deck's voice, the played columns repainted while it plays,
// and a full redraw after a seek or a scratch; while `platterPressed` says the platter is held,
// the picture stands still. Main thread.
#include <functional>
#include <memory>

#include "engine/audio/sound_clip.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class Node;
}

namespace media {

class WaveRenderer;

class DeckWaveform : public engine::Component {
 public:
  engine::Node* disk = nullptr;  // the deck's platter, which carries its voice
  engine::Vec2 size{300, 32};
  int depth = 2;  // of the picture
  std::function<bool()> platterPressed;

  void Update() override;

 private:
  void Replace(const engine::SoundClipPtr& clip);

  engine::Node* rendererNode_ = nullptr;
  WaveRenderer* renderer_ = nullptr;
  const engine::SoundClip* shownClip_ = nullptr;
  std::weak_ptr<engine::SoundClip> shown_;
  int lastColumn_ = 0;
  bool wasPressed_ = false;
  double sinceDraw_ = 0;
};

}  // namespace media
