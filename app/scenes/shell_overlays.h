#pragma once
// The app shell's pieces in the console scene: the pause overlay with its banner controller, and
// the loading dialog shown while a picked device file decodes for a deck.
#include "engine/core/node.h"

namespace console {
class SoundPack;
}

namespace app {

// "PauseScreen" (hidden) with "ResumeBtn", and the FullScreenBannerController that shows it; the
// audio is paused while it shows.
void BuildPauseOverlay(engine::Node& root);
// A spinner over a dim backdrop; UILoadingProgress scales it in and out.
engine::NodeTemplate LoadingDialogTemplate();
// Opens the loading dialog under `root` while `pack` loads a device file.
void ShowLoadingWhileDecoding(engine::Node& root, console::SoundPack& pack);

}  // namespace app
