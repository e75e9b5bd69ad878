#pragma once
// A deck's beat loops and beat jumps, on the analysed beat grid: a loop of 1, 2, 4, 8 or 16
// beats from the nearest beat (the same length again ends it), halved or doubled while it plays
// from the same start, and jumps of whole beats that keep the deck on the grid (a playing loop
// jumps with the deck). The loop itself is the voice's loop region: sample-exact at any rate,
// crossfaded at the seam. Without a tempo nothing happens and `message` says so. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"

namespace engine {
class Label;
class Node;
class SoundClip;
struct TrackAnalysis;
}  // namespace engine

namespace console {

class DeckTempo;

class BeatLooper : public engine::Component {
 public:
  static constexpr int kLengths[] = {1, 2, 4, 8, 16};

  engine::Node* disk = nullptr;
  DeckTempo* tempo = nullptr;
  engine::Event<const std::string&> message;
  // The texts of the loop-length buttons, in kLengths order: the playing loop's shows `lit`.
  std::vector<engine::Label*> lengthLabels;
  engine::Color lit{0, 0.8f, 1, 1};
  engine::Color unlit{0.86f, 0.90f, 0.94f, 1};

  // Beats of the playing loop; 0 when none.
  int loopBeats() const { return beats_; }
  double loopStartSeconds() const { return start_; }
  // Starts a loop of `beats`, or ends the loop when it has that length; false without a tempo.
  bool ToggleLoop(int beats);
  void EndLoop();
  // Half or twice the playing loop's length (1 … 16 beats), from the same start.
  void Halve();
  void Double();
  // Moves the deck by whole beats (negative: back), never before the track's start.
  bool Jump(int beats);

  void Update() override;

 private:
  // The deck's analysis with a tempo; null (and a message) without.
  const engine::TrackAnalysis* Analysis();
  void Apply();

  std::weak_ptr<engine::SoundClip> clip_;
  int beats_ = 0;
  double start_ = 0.0;
};

}  // namespace console
