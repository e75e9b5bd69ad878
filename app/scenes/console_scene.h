#pragma once
// The console scene: two turntable decks with transport, playlists and effect knobs, the mixer
// (equaliser knobs, volume faders with mute icons, crossfader, preset, automix and sync buttons)
// and the remote-control mailbox, laid out on the 1280 x 720 design area. Main thread.

namespace app {

// Position 1 of the build list.
void BuildConsoleScene();

}  // namespace app
