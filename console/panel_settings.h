#pragma once
// Sizes and places a sliding panel from the "MainBackground" sprite (bW x bH, whole pixels,
// integer division) and sets its slide tween (an engine::TweenPosition, added when missing) from
// the closed place just outside the screen to the open one (sW x sH: the screen, at least the
// background; on a window of the background's shape they are the same):
//   "Pads1", "Pads2", "Pads3"      bW * 9 / 10 x bH / 5, from (0, -sH/2 - H/2) up to (0, H/2 - bH/2);
//                                  with a crossfader in the scene ("CrossFade" and its caption
//                                  "CrossFadeText"), open at the screen's bottom edge when that
//                                  leaves it clear, else 4 pixels above it, so it stays usable
//   "RightEffects"                 bW / 3 x bH * 3 / 4, from (sW/2 + W/2 + 5, 0) to (bW/2 - W/2, 0)
//   "LeftEffects"                  the same size, from (-sW/2 - W/2 - 5, 0) to (W/2 - bW/2, 0)
// The widget on the node takes the size. The layout runs when the component is created, again
// 0.5 s later and whenever the window changes size; the first one builds the pad row of a
// PadCreator on the node. Main thread only.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/ui/rect.h"

namespace engine {
class Node;
}

namespace console {

class PanelSettings : public engine::Component {
 public:
  static constexpr double kRelayoutDelay = 0.5;
  static constexpr const char* kKeepClear[] = {"CrossFade", "CrossFadeText"};
  static constexpr int kKeepClearGap = 4;

  engine::Node* bg = nullptr;  // "MainBackground", found when not set

  void Awake() override;
  void OnDestroy() override;
  void Layout();

  int width() const { return width_; }
  int height() const { return height_; }
  engine::Vec2 closedPosition() const { return closed_; }
  engine::Vec2 openPosition() const { return open_; }

 private:
  engine::Rect KeepClearRect() const;
  float OpenPadRowY(int backgroundHeight, int screenHeight) const;

  int width_ = 0;
  int height_ = 0;
  engine::Vec2 closed_;
  engine::Vec2 open_;
  bool laidOut_ = false;
  engine::Subscription resized_;
};

}  // namespace console
