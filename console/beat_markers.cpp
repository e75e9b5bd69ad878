/*
 * Paints a deck's beat grid into a picture, one column of pixels per line. Update compares the
 * clip, whether a tempo is known and the bpm with those of the last drawing, and calls Draw only
 * on a difference. Draw relies on the drawnKnown_ that Update has just stored: it stands in for a
 * null check on the analysis.
 */
#include "console/beat_markers.h"

#include <cmath>

#include "console/deck_tempo.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/node.h"
#include "engine/ui/texture_widget.h"

namespace console {

void BeatMarkers::Update() {
  if (!picture || !tempo) return;
  const auto* voice = disk ? disk->GetComponent<engine::AudioVoice>() : nullptr;
  const engine::SoundClipPtr clip = voice ? voice->clip() : nullptr;
  const auto* analysis = tempo->analysis();
  const bool known = analysis && analysis->hasTempo() && clip;
  const double bpm = known ? analysis->bpm : 0.0;
  if (clip_.lock() == clip && known == drawnKnown_ && bpm == drawnBpm_) return;
  clip_ = clip;
  drawnKnown_ = known;
  drawnBpm_ = bpm;
  Draw();
}

void BeatMarkers::Draw() {
  picture->Fill({0, 0, 0, 0});
  beatLines_ = barLines_ = 0;
  const auto* voice = disk ? disk->GetComponent<engine::AudioVoice>() : nullptr;
  const auto* analysis = tempo->analysis();
  const int width = picture->textureWidth(), height = picture->textureHeight();
  if (drawnKnown_ && voice && voice->clip() && width > 0 && height > 0) {
    const double length = voice->clip()->length();
    const auto& grid = analysis->grid;
    // A 1000 pixel picture of a 250 second track at 120 bpm has 2 pixels per beat, below the
    // minimum of 4, so only bars are drawn, 8 pixels apart.
    const double beatPixels = width * (60.0 / analysis->bpm) / length;
    const bool everyBeat = beatPixels >= kMinBeatPixels;
    for (double beat = std::ceil(grid.BeatAt(0.0));; beat += 1.0) {
      const double t = grid.TimeOfBeat(beat);
      // Stopping before the track's length also keeps x below the picture's width.
      if (t >= length) break;
      const bool bar = std::fmod(std::fabs(beat), kBeatsPerBar) == 0.0;
      if (!bar && !everyBeat) continue;
      const int x = static_cast<int>(t / length * width);
      const engine::Rgba8 colour = bar ? engine::Rgba8{255, 255, 255, 150} : engine::Rgba8{255, 255, 255, 55};
      for (int y = 0; y < height; ++y) picture->SetPixel(x, y, colour);
      ++beatLines_;
      barLines_ += bar ? 1 : 0;
    }
  }
  picture->Apply();
}

}  // namespace console
