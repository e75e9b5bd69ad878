#include "app/scenes/console_midi.h"

#include <string>

#include "app/scenes/scene_pieces.h"
#include "console/debug_counters.h"
#include "console/disk_control.h"
#include "console/jog_wheel.h"
#include "console/midi_controller.h"
#include "console/tempo_fader.h"
#include "engine/core/node.h"
#include "framework/custom_resources_manager.h"
#include "media/library/library_panel.h"

namespace app {

using engine::Node;

void BuildConsoleMidi(Node& root, Node& settingsPanel) {
  (void)settingsPanel;
  for (const std::string side : {"Left", "Right"}) {
    Node* disk = root.FindDescendant(side + "Disk");
    Node* tempo = root.FindDescendant(side + "Tempo");
    if (!disk || !disk->GetComponent<console::DiskControl>()) continue;
    auto& jog = disk->AddComponent<console::JogWheel>();
    jog.disk = disk->GetComponent<console::DiskControl>();
    jog.fader = tempo ? tempo->GetComponent<console::TempoFader>() : nullptr;
  }
  auto& midi = Group(root, "MidiControllers").AddComponent<console::MidiController>();
  midi.console = &root;
  Node* libraryNode = root.FindDescendant("Library");
  if (auto* library = libraryNode ? libraryNode->GetComponent<media::LibraryPanel>() : nullptr)
    midi.load = [library](bool left) { library->LoadSelected(left); };

  auto& counters = Group(root, "DebugCounters").AddComponent<console::DebugCounters>();
  counters.shown = [] {
    const auto* host = framework::CustomResourcesManager::Instance;
    return host && host->debugMenu;
  };
  counters.Add("MIDI messages not mapped", [&midi] { return midi.router().unknownMessages(); });
  counters.Add("MIDI messages dropped", [&midi] { return midi.input() ? midi.input()->dropped() : 0; });
}

}  // namespace app
