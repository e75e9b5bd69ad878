/*
 * Each frame compares the voice's clip with the one shown: a change rebuilds the renderer node,
 * otherwise the play column decides between a full redraw, a partial repaint and nothing.
 */
#include "media/deck_waveform.h"

#include "engine/audio/audio_voice.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/ui/texture_widget.h"
#include "media/wave_renderer.h"

namespace media {

void DeckWaveform::Update() {
  auto* voice = disk->GetComponent<engine::AudioVoice>();
  const engine::SoundClipPtr none;
  const engine::SoundClipPtr& clip = voice ? voice->clip() : none;
  // The address alone is not enough: a new clip can be allocated where a freed one was, and the
  // expired weak pointer reveals that.
  if (clip.get() != shownClip_ || (clip && shown_.expired())) {
    Replace(clip);
    return;
  }
  // A non-null clip also implies a non-null voice, which isPlaying below relies on.
  if (!renderer_ || !renderer_->texture() || !clip) return;
  const bool pressed = platterPressed && platterPressed();
  const int p = renderer_->PlayColumn();
  // Columns one tenth of a second covers: UpdateDraw repaints that many behind the position.
  const int reach = int(0.1 / clip->length() * renderer_->w + 1);
  sinceDraw_ += engine::Time::unscaledDeltaTime;
  if (pressed) {
    // Scratching moves both ways; the picture is redrawn once the platter is let go.
  } else if (wasPressed_ || p < lastColumn_ || p > lastColumn_ + reach) {
    // With 300 columns and an 8 s clip, reach is int(4.75) = 4: from column 50, 54 counts as
    // playback, 55 or 49 as a seek.
    renderer_->SlidedDraw();
    sinceDraw_ = 0;
  } else if (voice->isPlaying() && sinceDraw_ >= 0.05) {
    renderer_->UpdateDraw();
    sinceDraw_ = 0;
  }
  if (!pressed) lastColumn_ = p;
  wasPressed_ = pressed;
}

void DeckWaveform::Replace(const engine::SoundClipPtr& clip) {
  if (rendererNode_) engine::Node::Destroy(rendererNode_);
  rendererNode_ = nullptr;
  renderer_ = nullptr;
  shownClip_ = clip.get();
  // Held weakly, so the picture never keeps a clip's samples in memory.
  shown_ = clip;
  lastColumn_ = 0;
  wasPressed_ = false;
  if (!clip) return;
  rendererNode_ = &engine::Node::Create(node().name + "Renderer", &node());
  auto& picture = rendererNode_->AddComponent<engine::TextureWidget>();
  picture.SetSize(size.x, size.y);
  picture.depth = depth;
  renderer_ = &rendererNode_->AddComponent<WaveRenderer>();
  renderer_->_audio = disk;
  renderer_->bufL = 2000;
}

}  // namespace media
