#pragma once
// The headphone cue's controls, added to a built console: a CUE toggle under each deck's volume
// fader ("LeftCueBtn", "RightCueBtn"), the cue/master mix and cue volume knobs beside them
// ("CueMix", "CueVolume"), all on the mixer strip, and the headphone output mode switch
// ("CueModeBtn") in the settings panel. Main thread, inside the scene builder.

namespace engine {
class Node;
}

namespace app {

void BuildConsoleCue(engine::Node& root, engine::Node& settingsPanel);

}  // namespace app
