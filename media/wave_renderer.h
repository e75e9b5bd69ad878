#pragma once
// The whole-track amplitude envelope of the clip on the voice of `_audio`, drawn into a 2000 x 200
// texture on this node's TextureWidget (added when missing), with the part already played in
// other colours. The clip is reduced once, before the first frame, to `bufL` values; drawing
// afterwards uses only those. ReDraw(p) paints the whole picture with the play position at
// column p; DrawAtPoint(p) repaints only the columns of the last tenth of a second before p.
// Texture rows are counted from the top here; the picture is drawn with envelope offsets growing
// upward from the middle row. Main thread; the envelope of a long clip is computed on a worker
// thread (a 45-minute track takes about a second), the picture showing the middle line until it
// arrives and then redrawn at the play position, so loading a track never stalls a frame.
#include <atomic>
#include <thread>
#include <vector>

#include "engine/audio/sound_clip.h"
#include "engine/core/component.h"
#include "engine/ui/texture_widget.h"

namespace engine {
class Node;
}

namespace media {

class WaveRenderer : public engine::Component {
 public:
  static constexpr engine::Rgba8 kFuture{0, 136, 238, 255};         // not yet played, inside
  static constexpr engine::Rgba8 kPlayedInside{0, 64, 64, 255};     // played, inside (0, 0.25, 0.25)
  static constexpr engine::Rgba8 kPlayedOutside{0, 255, 255, 255};  // played, outside

  engine::Node* _audio = nullptr;  // node of the voice whose clip is drawn
  int bufL = 0;                    // envelope values; below 3000 it becomes 2000
  std::vector<float> a;            // the envelope, in pixels (0 … h / 2)
  int w = 2000;
  int h = 200;

  ~WaveRenderer() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Reads the clip, computes the envelope and draws it at position 0.
  void InitMain();
  // Full redraw at the voice's play position (after a seek or scratch).
  void SlidedDraw();
  // Repaints the columns just passed (while playing).
  void UpdateDraw();
  void ReDraw(int p);
  void DrawAtPoint(int p);

  // Envelope value of texture column i.
  int ValueIndex(int column) const;
  // Texture row of the envelope offset j (-h/2 … h/2 - 1; 0 is the middle row).
  int RowOf(int j) const { return h - 1 - (j + h / 2); }
  // The play position column of the voice: time / length × w.
  int PlayColumn() const;

  engine::TextureWidget* texture() const { return texture_; }
  // True once `a` holds the clip's envelope.
  bool envelopeReady() const { return !worker_.joinable(); }
  // Waits for the worker's envelope and draws it (tests, and a renderer that must show it now).
  void WaitForEnvelope();

  // Clips with more interleaved samples than this have their envelope computed off the main
  // thread (below it, a few milliseconds at most).
  static constexpr size_t kInlineSamples = size_t(1) << 20;

 private:
  void SetWaveArray();
  // The envelope of `clip` over `values` windows, `height` pixels high; stops early (all zeros)
  // when `cancel` turns true. Any thread.
  static std::vector<float> Envelope(const engine::SoundClip& clip, int values, int height,
                                     const std::atomic<bool>& cancel);
  void Finished();
  void StopWorker();
  void PaintColumn(int column, bool played);

  engine::TextureWidget* texture_ = nullptr;
  double clipLength_ = 0;
  // The worker and what it shares with the main thread; the clip is held here until it joins.
  std::thread worker_;
  engine::SoundClipPtr workerClip_;
  std::vector<float> workerResult_;
  std::atomic<bool> workerDone_{false};
  std::atomic<bool> cancel_{false};
};

}  // namespace media
