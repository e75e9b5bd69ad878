#pragma once
// 0.1 s after creation the widget on this node takes the width of the panel that contains it:
// the nearest node above carrying an engine::Panel (its widget's width, or the UI root's width
// when it has none), else the UI root. Main thread only.
#include "engine/core/component.h"

namespace console {

class Reposition : public engine::Component {
 public:
  static constexpr double kDelay = 0.1;

  void Awake() override;
  void Apply();
};

}  // namespace console
