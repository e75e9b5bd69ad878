#pragma once
// Lays out the children of its node in cells: `Horizontal` puts them in a row to the right,
// `Vertical` in a column downwards, starting at the node's origin; `maxPerLine` (0: no limit)
// wraps to a new row or column. Inactive children are skipped when `hideInactive`, children being
// destroyed always. Reposition() lays out at once; `repositionNow` at the next frame. Main thread.
#include "engine/core/component.h"

namespace engine {

class Grid : public Component {
 public:
  enum class Arrangement { Horizontal, Vertical };

  Arrangement arrangement = Arrangement::Horizontal;
  float cellWidth = 200;
  float cellHeight = 200;
  int maxPerLine = 0;
  bool hideInactive = true;
  bool repositionNow = false;

  void Update() override;
  void Reposition();
};

}  // namespace engine
