#pragma once
// The MIDI controllers, added to a built console: the controllers' node ("MidiControllers"),
// which drives the console's own controls, a jog wheel on each deck's platter, and the debug
// overlay's counters ("DebugCounters", shown in the host's debug mode) of the controllers'
// messages that no mapping entry names and that a full queue dropped. Needs the
// tempo faders ("LeftTempo", "RightTempo") and the library ("Library") built first. Main thread,
// inside the scene builder.

namespace engine {
class Node;
}

namespace app {

void BuildConsoleMidi(engine::Node& root, engine::Node& settingsPanel);

}  // namespace app
