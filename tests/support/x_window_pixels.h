#pragma once
// What the X server shows of this process's window, for checks of how frames are presented.
#include <vector>

#include "engine/ui/texture_widget.h"

namespace testing_support {

// Pixels of the shown window that differ from `expected` (RGBA, top row first, `width` x
// `height`); -1 when there is no shown window on X11 or it cannot be read.
long ShownPixelsDiffering(const std::vector<engine::Rgba8>& expected, int width, int height);

}  // namespace testing_support
