/*
 * Turns loop and jump requests into a region on the deck's voice, reckoned in beats of the
 * analysed grid. ToggleLoop sets start_ and beats_, Halve, Double and Jump change them, and Apply
 * turns the pair into seconds for the voice. A beats_ of 0 means no loop, so Apply then does
 * nothing.
 */
#include "console/beat_looper.h"

#include <algorithm>
#include <cmath>

#include "console/deck_tempo.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/node.h"
#include "engine/ui/label.h"

namespace console {
namespace {
engine::AudioVoice* VoiceOf(engine::Node* disk) { return disk ? disk->GetComponent<engine::AudioVoice>() : nullptr; }
}  // namespace

const engine::TrackAnalysis* BeatLooper::Analysis() {
  const auto* analysis = tempo ? tempo->analysis() : nullptr;
  if (analysis && analysis->hasTempo() && VoiceOf(disk) && VoiceOf(disk)->clip()) return analysis;
  message.Raise(tempo && tempo->analysing() ? "LOOP: the track's tempo is still being analysed"
                                            : "LOOP: no tempo known for this track");
  return nullptr;
}

void BeatLooper::Apply() {
  auto* voice = VoiceOf(disk);
  const auto* analysis = tempo ? tempo->analysis() : nullptr;
  if (!voice || !analysis || beats_ == 0) return;
  const auto& grid = analysis->grid;
  const double startBeat = grid.BeatAt(start_);
  // The end is looked up by beat number instead of adding a fixed time, so both ends come from the
  // grid.
  voice->SetLoopRegion(start_, grid.TimeOfBeat(startBeat + beats_));
}

bool BeatLooper::ToggleLoop(int beats) {
  if (beats_ == beats) {
    EndLoop();
    return true;
  }
  const auto* analysis = Analysis();
  if (!analysis || beats <= 0) return false;
  auto* voice = VoiceOf(disk);
  clip_ = voice->clip();
  // Only a new loop takes its start from the playing position; another length for a running loop
  // keeps the start. The nearest beat can lie before the track begins, hence the lower limit of 0.
  if (beats_ == 0) start_ = std::max(0.0, analysis->grid.NearestBeatSeconds(voice->time()));
  beats_ = beats;
  Apply();
  return true;
}

void BeatLooper::EndLoop() {
  beats_ = 0;
  if (auto* voice = VoiceOf(disk)) voice->ClearLoopRegion();
}

void BeatLooper::Halve() {
  if (beats_ > 1) beats_ /= 2, Apply();
}

void BeatLooper::Double() {
  if (beats_ > 0 && beats_ < kLengths[std::size(kLengths) - 1]) beats_ *= 2, Apply();
}

bool BeatLooper::Jump(int beats) {
  const auto* analysis = Analysis();
  if (!analysis) return false;
  auto* voice = VoiceOf(disk);
  const auto& grid = analysis->grid;
  const double now = voice->time();
  double target = grid.TimeOfBeat(grid.BeatAt(now) + beats);
  // Never before the start: jump by as many whole beats as there are.
  while (target < 0.0) target = grid.TimeOfBeat(grid.BeatAt(target) + 1);
  if (beats_ > 0) {
    // The loop moves by the distance the deck really jumps, after any shortening at the start.
    // With the loop at beat 8 and the deck at 10.5, a jump of 4 goes to 14.5 and moves the loop to
    // 12.
    start_ = grid.TimeOfBeat(grid.BeatAt(start_) + grid.BeatAt(target) - grid.BeatAt(now));
    if (start_ < 0.0) start_ = grid.TimeOfBeat(std::ceil(grid.BeatAt(0.0)));
    Apply();
  }
  voice->SetTime(target);
  return true;
}

// A new track on the deck ends the loop (the voice has already dropped its region).
void BeatLooper::Update() {
  if (beats_ != 0) {
    auto* voice = VoiceOf(disk);
    // clip_ is weak, so the loop does not keep a replaced track alive; an expired one locks to
    // null and counts as a change.
    if (!voice || !voice->clip() || clip_.lock() != voice->clip()) beats_ = 0;
  }
  for (size_t i = 0; i < lengthLabels.size() && i < std::size(kLengths); ++i)
    if (lengthLabels[i]) lengthLabels[i]->color = kLengths[i] == beats_ ? lit : unlit;
}

}  // namespace console
