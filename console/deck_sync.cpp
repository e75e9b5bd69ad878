/*
 * Matches this deck's tempo and beats to the other deck's. OnPress and Update share the press
 * state: a release before kHoldSeconds is a tap, while Update fires the long press as soon as the
 * time is reached. Both go through SyncOnce, which takes a snapshot of each deck with Side and
 * lets BeatSync plan the fader rate and the seek.
 */
#include "console/deck_sync.h"

#include <cmath>

#include "console/beat_sync.h"
#include "console/deck_tempo.h"
#include "console/tempo_fader.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/ui/label.h"

namespace console {

SyncDeck DeckSync::Side(engine::Node* deck, DeckTempo* analysis, TempoFader* tempoFader) const {
  SyncDeck side;
  const auto* voice = deck ? deck->GetComponent<engine::AudioVoice>() : nullptr;
  if (!voice) return side;
  const auto* result = analysis ? analysis->analysis() : nullptr;
  // The grid points into the DeckTempo's own analysis, so a SyncDeck is built anew for each use
  // and not kept.
  side.grid = result && result->hasTempo() ? &result->grid : nullptr;
  side.position = voice->time();
  side.faderRate = tempoFader ? tempoFader->rate() : voice->tempo();
  float group = 1.0f;
  if (!voice->outputGroup().GetFloat("Pitch", group)) group = 1.0f;
  side.otherRate = group;
  return side;
}

bool DeckSync::SyncOnce() {
  const SyncDeck self = Side(disk, tempo, fader), other = Side(otherDisk, otherTempo, otherFader);
  if (!self.known() || !other.known()) {
    message.Raise(!self.known() && !other.known() ? "SYNC: no tempo known on either deck"
                  : !self.known()                 ? "SYNC: no tempo known for this deck"
                                                  : "SYNC: no tempo known for the other deck");
    return false;
  }
  const auto plan = BeatSync::Plan(self, other);
  if (!plan) {
    message.Raise("SYNC: a deck stands still");
    return false;
  }
  // A rate beyond the fader's range is reported, but the seek below still lines up the beats and
  // the call counts as done.
  if (fader && !fader->SetFaderRate(plan->faderRate))
    message.Raise("SYNC: the other deck's tempo is beyond this fader's range");
  if (auto* voice = disk->GetComponent<engine::AudioVoice>()) voice->SetTime(plan->seekSeconds);
  return true;
}

void DeckSync::SetHolding(bool holding) {
  holding_ = holding;
  if (label) label->text = holding ? "SYNC ON" : "SYNC";
}

void DeckSync::OnPress(bool pressed) {
  if (pressed) {
    pressed_ = true;
    longPressDone_ = false;
    pressedFor_ = 0.0;
    return;
  }
  if (!pressed_) return;
  pressed_ = false;
  // The release that ends a long press must not count as a tap, which would switch off the hold
  // just begun.
  if (longPressDone_) return;
  if (holding_)
    SetHolding(false);
  else
    SyncOnce();
}

void DeckSync::Update() {
  if (pressed_ && !longPressDone_ && (pressedFor_ += engine::Time::unscaledDeltaTime) >= kHoldSeconds) {
    longPressDone_ = true;
    // Holding starts only if the sync worked; a failed long press also ends an earlier hold.
    SetHolding(SyncOnce());
  }
  if (!holding_ || !fader) return;
  const SyncDeck self = Side(disk, tempo, fader), other = Side(otherDisk, otherTempo, otherFader);
  // Follows the other deck's tempo; the bend of a held nudge stays on top.
  if (const auto rate = BeatSync::MatchTempo(self, other))
    if (std::abs(*rate - fader->faderRate()) > 1e-9) fader->SetFaderRate(*rate);
}

}  // namespace console
