#pragma once
// A value from 0 to 1 shown by stretching `foreground` along the bar and by placing `thumb`.
// The track is the widget on this node, else the foreground's full rectangle (taken when the
// bar first updates). SetValue clamps and raises onChange with the new value when it changes.
// Main thread.
#include <optional>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/ui/rect.h"

namespace engine {

class Node;
class Widget;

class ProgressBar : public Component {
 public:
  enum class FillDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  FillDirection fillDirection = FillDirection::LeftToRight;
  Widget* foreground = nullptr;
  Node* thumb = nullptr;
  Event<float> onChange;

  float value() const { return value_; }
  void SetValue(float v);
  // Sets the value without raising onChange.
  void SetValueSilently(float v);

  void Start() override { UpdateVisuals(); }
  virtual void UpdateVisuals();

  bool horizontal() const {
    return fillDirection == FillDirection::LeftToRight || fillDirection == FillDirection::RightToLeft;
  }
  bool inverted() const {
    return fillDirection == FillDirection::RightToLeft || fillDirection == FillDirection::TopToBottom;
  }
  // The track in world space (UI pixels).
  Rect WorldTrack();

 protected:
  // The foreground's full rectangle in its parent's space.
  Rect ForegroundFull();
  // Places the foreground over [from, to] of its full length (fractions from the fill start).
  void PlaceForeground(float from, float to);
  void PlaceThumb(float fraction);

  float value_ = 0;

 private:
  std::optional<Rect> foregroundFull_;
  Widget* capturedFor_ = nullptr;
};

}  // namespace engine
