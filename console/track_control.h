#pragma once
// One playlist entry: a song (numTrack 0 ... L/2 - 1, song position leftOrRight + 2 * numTrack)
// or an added file (numTrack = its loaded-track number, 30 and up). A tap on an entry that is
// not current loads it onto the deck, highlights it and starts the deck (an added file once its
// load has finished); `state` false means the next tap only starts the deck. An added file that
// cannot be played is shown so (its label says it, dimmed) and its tap only says so again: it
// never starts the deck on another song. Main thread only.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/input/pointer_handler.h"

namespace engine {
class Node;
}

namespace console {

class SoundPack;

class TrackControl : public engine::Component, public engine::PointerHandler {
 public:
  int32_t numTrack = 0;
  int32_t leftOrRight = 0;
  bool state = true;
  engine::Node* disk = nullptr;  // "LeftDisk" when leftOrRight is 1, else "RightDisk"
  engine::Node* root = nullptr;  // "UI Root"

  void Start() override;
  void Update() override;
  // The tap handler.
  void OnClick() override;
  // Waits (polling every 0.2 s) until the deck-bound load has finished, then starts the deck.
  void CallForClick();
  // Makes this entry the highlighted one of its deck's grid.
  void SwitchActiv();
  // Highlight colour and `state` false, or the normal colour and `state` true.
  void SetHighlight(bool highlighted);
  // The added file of this entry is known not to play (it could not be read or decoded).
  bool Unplayable() const;

 private:
  // Finds the deck, the root, the scroll view to drag and the label depth; runs once.
  void Link();
  SoundPack* Pack() const;
  // Clears the play button's toggle and clicks it, so that the deck always plays.
  void StartDeck();
  void ShowUnplayable();

  bool linked_ = false;
  bool shownUnplayable_ = false;
};

}  // namespace console
