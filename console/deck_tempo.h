#pragma once
// A deck's tempo and beat grid: whenever the deck's voice gets another clip, the clip goes to an
// analysis worker of this deck (the one before is cancelled), and the result comes back in a
// later frame. The label shows "…" while the analysis runs, the tempo as heard to a tenth of a BPM
// once it is known (the track's tempo times the voice's playback rate: tempo fader, pitch effect),
// and "no tempo" when the track has none (silence, too short, no steady beat). Results
// are cached by content in the folder set with SetCacheFolder (the app sets its persistent
// folder; without one nothing is cached), so a track seen before shows its tempo at once.
// Main thread only.
#include <memory>
#include <string>

#include "engine/analysis/track_analysis.h"
#include "engine/audio/sound_clip.h"
#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {
class AnalysisWorker;
class Label;
class Node;
class SoundClip;
}  // namespace engine

namespace console {

class DeckTempo : public engine::Component {
 public:
  static constexpr const char* kAnalysing = "…";
  static constexpr const char* kNoTempo = "no tempo";

  engine::Node* disk = nullptr;  // the deck's platter, with its voice
  engine::Label* bpmText = nullptr;

  // Raised when an analysis of the clip on the deck ends (from the cache too), with that clip.
  engine::Event<const engine::SoundClipPtr&, const engine::TrackAnalysis&> analysed;

  // Decks created afterwards keep their analyses in this folder; empty: no cache.
  static void SetCacheFolder(std::string folder);

  DeckTempo();
  ~DeckTempo() override;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // The clip on the deck is being analysed.
  bool analysing() const { return analysing_; }
  // The finished analysis of the clip on the deck; null while analysing or with no clip.
  const engine::TrackAnalysis* analysis() const { return known_ ? &analysis_ : nullptr; }
  // The tempo as heard (track tempo times `rate`): "128.0 BPM" (tenths), or kNoTempo.
  static std::string TempoText(const engine::TrackAnalysis& analysis, double rate = 1.0);
  // The voice's playback rate: its tempo times its group's "Pitch" (the pitch effect, and the
  // bends of scratching while they last); the voice's own pitch only stops it while scratched.
  double PlaybackRate() const;

 private:
  void Show(const std::string& text);

  std::unique_ptr<engine::AnalysisWorker> worker_;
  std::weak_ptr<engine::SoundClip> clip_;  // the clip last handed to the worker
  bool hadClip_ = false;
  bool analysing_ = false;
  bool known_ = false;
  engine::TrackAnalysis analysis_;
};

}  // namespace console
