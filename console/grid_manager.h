#pragma once
// When created: the engine::Grid on this node gets cells 1500 UI pixels wide. Main thread only.
#include "engine/core/component.h"

namespace console {

class GridManager : public engine::Component {
 public:
  static constexpr float kCellWidth = 1500;

  void Awake() override;
};

}  // namespace console
