#pragma once
// A panel button, acting by its node name (read when the component is created):
//   "RightPlaylistBtn", "RightEffectsBtn", "LeftPlaylistBtn", "LeftEffectsBtn": slides panel
//       obj1 in or out, then, when any of the buttons obj2 ... obj5 is open, closes those four;
//   "Pads1Btn", "Pads2Btn", "Pads3Btn": the same with the buttons obj6, obj7, obj4 and obj5;
//   "RightAddTrackBtn", "LeftAddTrackBtn": opens the file browser of the SoundPack on obj2
//       ("UI Root") for the deck whose playlist panel is obj1, and adds the picked file's entry.
// A panel slides with the engine::TweenPosition on its node. Linking the other panel buttons of
// a group keeps at most one panel of the group open. Panel buttons of another group listed in
// `overlapping` close their panel when this one opens over it (on a wide screen a pad row lies
// across the decks' side panels), so an open panel never takes the touches meant for another.
// Links may be null. The node's
// engine::Button (added when missing) runs the click handler. Main thread only.
#include <string>
#include <vector>

#include "console/add_track_target.h"
#include "console/click_hook.h"
#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {
class Button;
class Node;
}  // namespace engine

namespace console {

class OtherButtonControl : public engine::Component, public AddTrackTarget {
 public:
  engine::Node* obj1 = nullptr;
  engine::Node* obj2 = nullptr;
  engine::Node* obj3 = nullptr;
  engine::Node* obj4 = nullptr;
  engine::Node* obj5 = nullptr;
  engine::Node* obj6 = nullptr;
  engine::Node* obj7 = nullptr;
  std::vector<engine::Node*> overlapping;
  bool state = false;  // this button's panel is open

  void Awake() override;
  void OnDestroy() override;

  // Clicks the button as the pointer does (every click handler of the node's button runs).
  void Click();
  void OnClick();
  // Add-track buttons: an entry with MainControl's loadNum in obj1's playlist; loadNum + 1.
  void AddObject() override;

 private:
  enum class Kind { None, DeckPanel, PadPanel, AddTrack };

  // Sets the state and slides obj1 in (open) or out.
  void Slide(bool open);
  void CloseAll(engine::Node* a, engine::Node* b, engine::Node* c, engine::Node* d);
  // Closes the panels of `overlapping` that are open where this button's open panel lies.
  void CloseOverlapping();

  std::string name_;
  Kind kind_ = Kind::None;
  ClickHook click_;
};

}  // namespace console
