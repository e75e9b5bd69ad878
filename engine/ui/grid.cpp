/*
 * Places each counted child by its running index, either at once or when Update finds the request
 * flag set.
 */
#include "engine/ui/grid.h"

#include "engine/core/node.h"

namespace engine {

void Grid::Update() {
  if (!repositionNow) return;
  repositionNow = false;
  Reposition();
}

void Grid::Reposition() {
  int index = 0;
  for (const auto& child : node().children()) {
    if (child->isDestroyed() || (hideInactive && !child->activeSelf())) continue;
    int along = index, across = 0;
    // With maxPerLine 3, index 4 gives along 1 and across 1, the second cell of the second line.
    if (maxPerLine > 0) {
      along = index % maxPerLine;
      across = index / maxPerLine;
    }
    if (arrangement == Arrangement::Horizontal) {
      child->localPosition = {along * cellWidth, -across * cellHeight};
    } else {
      child->localPosition = {across * cellWidth, -along * cellHeight};
    }
    // Skipped children never get here, so they leave no gap.
    ++index;
  }
}

}  // namespace engine
