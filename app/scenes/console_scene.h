#pragma once
// The console scene: two turntable decks with transport, playlists and effects panels (seven
// knobs each), the mixer (volume faders with mute icons, crossfader, preset, automix and sync
// buttons), three rows of sample pads, the help tour, the settings panel and the remote-control
// mailbox, laid out on the 1280 x 720 design area. Main thread.

namespace app {

// Position 1 of the build list.
void BuildConsoleScene();

}  // namespace app
