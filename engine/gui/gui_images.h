#pragma once
// Image bytes loaded for the GUI, by id, kept for the life of the process (a few small pictures).
// Engine-internal; main thread.
#include <cstdint>
#include <vector>

#include "engine/gui/gui_style.h"

namespace engine {

class GuiImages {
 public:
  static GuiImage Add(std::vector<unsigned char> bytes);
  // nullptr for an unknown id.
  static const std::vector<unsigned char>* Bytes(std::uint64_t id);
};

}  // namespace engine
