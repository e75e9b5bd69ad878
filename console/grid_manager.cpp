/*
 * Sets the cell width of its own node's grid once, at creation; a node without a grid only causes
 * a warning in the log.
 */
#include "console/grid_manager.h"

#include "engine/core/log.h"
#include "engine/ui/grid.h"

namespace console {

void GridManager::Awake() {
  if (auto* grid = GetComponent<engine::Grid>()) {
    grid->cellWidth = kCellWidth;
  } else {
    engine::Log::Warning("GridManager: " + nodeName() + " has no grid");
  }
}

}  // namespace console
