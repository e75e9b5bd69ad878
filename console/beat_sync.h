#pragma once
// The arithmetic of SYNC: the tempo fader rate that gives this deck the other deck's effective
// tempo, and the seek that puts this deck's beats on the other's, moving by less than half a beat
// so the deck keeps its place in the bar. Pure functions; any thread.
#include <optional>

#include "engine/analysis/beat_grid.h"

namespace console {

// One deck as SYNC sees it.
struct SyncDeck {
  const engine::BeatGrid* grid = nullptr;  // null or empty: no tempo known
  double position = 0.0;                   // seconds of the track
  double faderRate = 1.0;                  // the tempo fader's factor
  double otherRate = 1.0;                  // every other factor of the playback rate (the pitch effect)

  bool known() const { return grid && !grid->empty(); }
  // Track beats per minute as heard.
  double EffectiveBpm() const { return known() ? grid->BpmAt(position) * faderRate * otherRate : 0.0; }
};

struct SyncPlan {
  double faderRate = 1.0;    // for this deck's tempo fader
  double seekSeconds = 0.0;  // this deck's new position
};

class BeatSync {
 public:
  // Null when either deck has no tempo, or when either plays at rate 0.
  static std::optional<SyncPlan> Plan(const SyncDeck& self, const SyncDeck& other);
  // Only the tempo (holding sync): null as above.
  static std::optional<double> MatchTempo(const SyncDeck& self, const SyncDeck& other);
};

}  // namespace console
