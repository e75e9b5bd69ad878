#pragma once
// The console's media content, added to a built console under "UI Root": the mix recorder on the
// "AudioListener" node with the record button, the save dialog ("SaveBtn", "CanselBtn") and the
// "Saving" label, the WAV writer and the recording's voice on "UI Root", a spectrum visualizer
// listening to the whole output, a waveform view per deck and the microphone button (in
// `settingsPanel` when given, else in the top bar). Main thread, inside the scene builder.

namespace engine {
class Node;
}

namespace app {

void BuildConsoleMedia(engine::Node& root, engine::Node* settingsPanel = nullptr);

}  // namespace app
