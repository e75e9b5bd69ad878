#pragma once
// The file browser pop-up as scene content: a dimming backdrop over the whole screen that closes
// it, a window as tall as the screen with the folder being listed, the scrolling list of entries
// (64 px rows, large enough for a finger, dragged by touch or scrolled with the mouse wheel), its
// scroll bar, a cancel button and a loading overlay. Children of the pop-up's root, by position:
// 0 backdrop, 1 window, 2 list, 3 scroll bar, 4 cancel button, 5 loading overlay.
// Instantiate under "UI Root"; the clone is "PopupOpenFile(Clone)". Main thread.
#include "engine/core/node.h"

namespace app {

// The browser the console's add-track buttons open (media::UIOpenFileDialogClassic), reachable by
// the track library as its file dialog.
engine::NodeTemplate FileBrowserTemplate();
// The self-loading browser (media::UIOpenFileDialog), which plays the pick on the node "Sound".
engine::NodeTemplate SelfLoadingFileBrowserTemplate();

}  // namespace app
