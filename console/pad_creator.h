#pragma once
// Builds one row of ten pads from `padTemplate` under its node, across the width of the widget on
// its node (a pad panel laid out by PanelSettings, W x H): pad i is W / 10 x H * 2 / 3 (integer
// division) at (i * (W / 10) + W / 16 - W / 2, 0), plays padSounds[numPads + i] of the SoundPack
// on "UI Root", and a label on it shows that sample's name. Main thread only.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/node.h"

namespace console {

class PadCreator : public engine::Component {
 public:
  static constexpr int kPadsPerRow = 10;
  static constexpr int kNameLines = 2;  // a pad's name wraps onto this many lines at most

  engine::NodeTemplate padTemplate;  // a node with a Pad, its voice, a sprite and a hit area
  int32_t numPads = 0;               // index in padSounds of the row's first sample

  void PadCreation();
};

}  // namespace console
