/*
 * Gives a button one action, chosen by node name in Awake, and runs it from OnClick on each click.
 * A panel button flips its own `state`, starts its panel's tween, then goes through the linked
 * buttons, reading and clearing their `state` so that they slide shut. An add-track button only
 * opens the file dialog; the playlist entry is made separately, when AddObject is called.
 */
#include "console/other_button_control.h"

#include <string_view>

#include "console/main_control.h"
#include "console/playlist.h"
#include "console/sound_pack.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/ui/button.h"
#include "engine/ui/rect.h"
#include "engine/ui/tween_position.h"
#include "engine/ui/widget.h"

namespace console {
namespace {

OtherButtonControl* ControlOf(engine::Node* node) { return node ? node->GetComponent<OtherButtonControl>() : nullptr; }

// Where the panel lies, in world space, once its slide has opened it; empty when it has no slide
// or no size.
engine::Rect OpenRect(const engine::Node* panel) {
  const auto* widget = panel ? panel->GetComponent<engine::Widget>() : nullptr;
  const auto* slide = panel ? panel->GetComponent<engine::TweenPosition>() : nullptr;
  if (!widget || !slide) return {};
  engine::Rect rect = widget->WorldRect();
  if (const engine::Node* parent = panel->parent()) {
    // WorldRect gives the panel's place now, perhaps mid-slide, so the rest of the way to the
    // slide's end is added. Going through the parent applies its scale: under a parent scaled by
    // 0.5, 100 local units still to go shift the rectangle by 50.
    const engine::Vec2 shift = parent->LocalToWorld(slide->to) - parent->LocalToWorld(panel->localPosition);
    rect.x += shift.x;
    rect.y += shift.y;
  }
  return rect;
}

}  // namespace

void OtherButtonControl::Awake() {
  name_ = nodeName();
  if (name_ == "RightPlaylistBtn" || name_ == "RightEffectsBtn" || name_ == "LeftPlaylistBtn" ||
      name_ == "LeftEffectsBtn") {
    kind_ = Kind::DeckPanel;
  } else if (name_ == "Pads1Btn" || name_ == "Pads2Btn" || name_ == "Pads3Btn") {
    kind_ = Kind::PadPanel;
  } else if (name_ == "RightAddTrackBtn" || name_ == "LeftAddTrackBtn") {
    kind_ = Kind::AddTrack;
  } else {
    // The kind stays None, so clicks are still hooked up but do nothing.
    engine::Log::Warning("OtherButtonControl: no action for a button named " + name_);
  }
  click_.Attach(*this, [this] { OnClick(); });
}

void OtherButtonControl::OnDestroy() { click_.Detach(); }

void OtherButtonControl::Click() {
  if (click_.button()) {
    click_.button()->Click();
  } else {
    OnClick();
  }
}

void OtherButtonControl::Slide(bool open) {
  state = open;
  auto* slide = obj1 ? obj1->GetComponent<engine::TweenPosition>() : nullptr;
  if (!slide) {
    engine::Log::Warning("OtherButtonControl: " + name_ + " has no sliding panel linked");
    return;
  }
  slide->Play(open);
}

void OtherButtonControl::CloseAll(engine::Node* a, engine::Node* b, engine::Node* c, engine::Node* d) {
  engine::Node* others[] = {a, b, c, d};
  bool anyOpen = false;
  for (engine::Node* other : others)
    if (OtherButtonControl* control = ControlOf(other)) anyOpen = anyOpen || control->state;
  // With all four closed, none gets Slide(false); with one open, all the linked ones do, even
  // those already closed.
  if (!anyOpen) return;
  for (engine::Node* other : others)
    if (OtherButtonControl* control = ControlOf(other)) control->Slide(false);
}

void OtherButtonControl::CloseOverlapping() {
  // Open places are compared on both sides, so a panel still moving is judged by where it will
  // end.
  const engine::Rect mine = OpenRect(obj1);
  if (mine.Empty()) return;
  for (engine::Node* other : overlapping) {
    OtherButtonControl* control = ControlOf(other);
    if (control && control->state && !mine.Intersect(OpenRect(control->obj1)).Empty()) control->Slide(false);
  }
}

void OtherButtonControl::OnClick() {
  switch (kind_) {
    case Kind::DeckPanel:
      Slide(!state);
      CloseAll(obj2, obj3, obj4, obj5);
      // Slide has just flipped `state`, so this runs only on opening, while CloseAll above runs on
      // closing too.
      if (state) CloseOverlapping();
      break;
    case Kind::PadPanel:
      Slide(!state);
      CloseAll(obj6, obj7, obj4, obj5);
      if (state) CloseOverlapping();
      break;
    case Kind::AddTrack: {
      auto* pack = obj2 ? obj2->GetComponent<SoundPack>() : nullptr;
      if (!pack) {
        engine::Log::Warning("OtherButtonControl: " + name_ + " needs the SoundPack on \"UI Root\"");
        return;
      }
      pack->namePressedBtn = name_;
      pack->ShowOpenFileDialog();
      break;
    }
    case Kind::None:
      break;
  }
}

void OtherButtonControl::AddObject() {
  auto* playlist = obj1 ? obj1->GetComponent<Playlist>() : nullptr;
  auto* main = obj2 ? obj2->GetComponent<MainControl>() : nullptr;
  if (!playlist || !main) {
    engine::Log::Warning("OtherButtonControl: " + name_ + " needs its playlist and \"UI Root\"");
    return;
  }
  // The entry takes the number before it is raised: at loadNum 4 it gets 4, and the next one 5.
  playlist->CreateLoadedTrack(main->loadNum);
  main->loadNum += 1;
}

}  // namespace console
