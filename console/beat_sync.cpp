/*
 * Computes how one deck can match another: MatchTempo finds the fader rate, and Plan adds the seek
 * that lines up the beats.
 */
#include "console/beat_sync.h"

#include <cmath>

namespace console {

std::optional<double> BeatSync::MatchTempo(const SyncDeck& self, const SyncDeck& other) {
  if (!self.known() || !other.known() || !(self.otherRate > 0.0)) return std::nullopt;
  const double target = other.EffectiveBpm();
  if (!(target > 0.0)) return std::nullopt;
  // This deck's own fader rate is left out, as it is the value sought: 120 bpm against an
  // effective 126, with otherRate 1, gives 1.05.
  return target / (self.grid->BpmAt(self.position) * self.otherRate);
}

std::optional<SyncPlan> BeatSync::Plan(const SyncDeck& self, const SyncDeck& other) {
  const auto rate = MatchTempo(self, other);
  if (!rate) return std::nullopt;
  const double selfBeat = self.grid->BeatAt(self.position);
  const double otherBeat = other.grid->BeatAt(other.position);
  // The other deck's place within its beat, taken on this deck's nearest beat.
  double shift = (otherBeat - std::floor(otherBeat)) - (selfBeat - std::floor(selfBeat));
  // Takes the shorter way round: from beat 10.9 to the other's 4.1 the shift is -0.8, which
  // becomes 0.2 and leads to 11.1.
  if (shift >= 0.5) shift -= 1.0;
  if (shift < -0.5) shift += 1.0;
  SyncPlan plan;
  plan.faderRate = *rate;
  plan.seekSeconds = self.grid->TimeOfBeat(selfBeat + shift);
  return plan;
}

}  // namespace console
