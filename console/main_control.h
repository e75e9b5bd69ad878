#pragma once
// Deck transport on "UI Root": play, pause, stop, next and previous for a deck, and the counter
// of loaded-track numbers. A deck is its platter node ("RightDisk" or "LeftDisk"), which carries
// the deck's voice and DiskControl; the platter's parent holds the play button (child 2, first
// child) and the playlist panel (child 3; its first child's first child is the entry grid).
// Play states are published in the settings store for the remote companion. Main thread only.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class AudioVoice;
class Node;
}  // namespace engine

namespace console {

class ButtonsControl;
class DiskControl;
class SoundPack;
class TrackControl;

class MainControl : public engine::Component {
 public:
  static constexpr int kFirstLoadedTrack = 30;
  static constexpr engine::Color kHighlight{0, 0.8f, 1, 1};
  static constexpr engine::Color kNormal{1, 1, 1, 1};

  // Song position or loaded-track number last set by NextTrack or PrevTrack.
  int32_t currentPlay = 0;
  // The loaded-track number the next added file receives.
  int32_t loadNum = kFirstLoadedTrack;

  void PlayDisk(engine::Node* disk, engine::AudioVoice* container);
  void PauseDisk(engine::Node* disk, engine::AudioVoice* container);
  void StopDisk(engine::Node* disk, engine::AudioVoice* container);
  void NextTrack(engine::Node* disk, int32_t curSong);
  void PrevTrack(engine::Node* disk, int32_t curSong);

  // The deck parts reached from the platter node; null when the scene lacks them.
  static ButtonsControl* PlayButton(const engine::Node* disk);
  static engine::Node* PlaylistPanel(const engine::Node* disk);
  static engine::Node* GridOf(const engine::Node* playlistPanel);
  // The entries of a grid in order (entries being destroyed are left out).
  static std::vector<TrackControl*> Entries(const engine::Node* grid);
  // Writes the deck's "playingState" and "playState" keys for the remote companion.
  static void PublishState(const engine::Node* disk, bool playing);

 private:
  SoundPack* Pack() const;
  void Highlight(engine::Node* disk);
  // Puts song `position` on the deck's voice; false (nothing changed) when there is no such song.
  bool PutSong(engine::Node* disk, int32_t position);

  // Next and previous hand over to each other; a scene that breaks the parity rules must not
  // turn that into endless recursion.
  int depth_ = 0;
};

}  // namespace console
