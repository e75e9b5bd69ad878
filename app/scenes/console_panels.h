#pragma once
// The console's sliding panels and the parts around them, added to a built console under
// "UI Root" (it finds the decks, playlists and mixer buttons by name):
//   - per deck an effects panel ("RightEffects", "LeftEffects", in the deck panel after its
//     fixed children) with the deck's seven knobs: pitch, high, mid, low, flanger, echo, distortion;
//   - three pad panels "Pads1" ... "Pads3" under "PadPanels", each a row of ten pads;
//   - in the top bar the seven panel buttons (one panel of the deck group and one of the pad
//     group open at a time), the two add-track buttons, the info and settings buttons;
//   - the help tour with its backdrop and labels, the settings panel (version and exit), the
//     background catcher that closes every open panel, the audio pause and the keep-awake.
// Returns the settings panel. Main thread, inside the scene builder.

namespace engine {
class Node;
}

namespace app {

engine::Node& BuildConsolePanels(engine::Node& root);

}  // namespace app
