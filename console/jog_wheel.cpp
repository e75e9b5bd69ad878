/*
 * Turns a controller wheel's movement into scratch steps or into a nudge of the song position.
 * Scratching adds up degrees and spends them at once in whole steps. Nudging a playing deck adds
 * up owed seconds, which Update pays off frame by frame through the tempo fader's bend.
 */
#include "console/jog_wheel.h"

#include <algorithm>
#include <cmath>

#include "console/disk_control.h"
#include "console/tempo_fader.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/time.h"

namespace console {

void JogWheel::Touch(bool touched) {
  scratchDegrees_ = 0;
  if (disk) disk->HoldPlatter(touched);
}

void JogWheel::Turn(double turns, bool scratch) {
  if (!disk) return;
  if (!scratch) {
    if (disk->isPlaying) {
      nudgeSeconds_ += turns * kNudgeSecondsPerTurn;
    } else if (auto* voice = disk->GetComponent<engine::AudioVoice>()) {
      voice->SetTime(voice->time() + turns * kNudgeSecondsPerTurn);
    }
    return;
  }
  scratchDegrees_ += turns * 360.0;
  // At 5 degrees a step, 12 degrees give two steps and leave 2 for the next turn.
  while (std::abs(scratchDegrees_) >= DiskControl::kStepDegrees) {
    const bool forward = scratchDegrees_ > 0;
    disk->ScratchStep(forward);
    scratchDegrees_ += forward ? -DiskControl::kStepDegrees : DiskControl::kStepDegrees;
  }
}

// The bend of each frame plays out what is owed over about that frame's length; what a frame
// cannot take at kMaxBend waits for the next.
void JogWheel::Update() {
  if (!fader || !disk || !disk->isPlaying) {
    nudgeSeconds_ = 0;
    EndBend();
    return;
  }
  const double dt = engine::Time::unscaledDeltaTime;
  const double rate = fader->faderRate();
  if (std::abs(nudgeSeconds_) < 1e-6 || dt <= 0 || rate <= 0) {
    nudgeSeconds_ = 0;
    EndBend();
    return;
  }
  // With 0.5 s owed, frames of 0.02 s and rate 1, the bend is held at 0.25 and a frame pays 0.005
  // s, so the nudge takes 100 frames.
  const double bend = std::clamp(nudgeSeconds_ / (dt * rate), -kMaxBend, kMaxBend);
  nudgeSeconds_ -= bend * dt * rate;
  fader->SetBend(bend);
  bending_ = true;
}

void JogWheel::OnDisable() { EndBend(); }

void JogWheel::EndBend() {
  // Resets the fader only after a bend set here.
  if (!bending_) return;
  bending_ = false;
  if (fader) fader->SetBend(0);
}

}  // namespace console
