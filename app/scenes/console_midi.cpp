/*
 * Adds MIDI control to a console whose decks, tempo faders and library already exist, because each
 * link is found by node name during the build. The MidiController on its own node is the hub: it
 * gets the console root to act on and a callback that loads the library's selected track. The
 * learn row starts, stops and resets its mapping and follows its progress through learnChanged.
 * The handlers refer to the controller and the labels directly, so both have to live as long as
 * the handlers do.
 */
#include "app/scenes/console_midi.h"

#include <memory>
#include <string>

#include "app/scenes/console_depths.h"
#include "app/scenes/scene_pieces.h"
#include "console/debug_counters.h"
#include "console/disk_control.h"
#include "console/jog_wheel.h"
#include "console/midi_controller.h"
#include "console/tempo_fader.h"
#include "engine/core/node.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "framework/custom_resources_manager.h"
#include "media/library/library_panel.h"

namespace app {
namespace {

using engine::Node;

constexpr float kLearnRowY = 68;  // between the settings' title and the version line

void OnTap(Node& button, std::function<void()> action) {
  button.GetComponent<engine::Button>()->onClick.SubscribeForever(std::move(action));
}

// The learn row: the action to learn (the arrows and a tap on it step through the actions),
// LEARN (again while it waits: stops), and RESET MIDI back to the shipped mapping.
void BuildLearnRow(Node& settingsPanel, console::MidiController& midi) {
  // The handlers keep referring to this list after the builder returns, so it must outlive them,
  // and it must not be empty, since targets[0] is read at once.
  const auto& targets = engine::MidiLearn::Targets();
  // On the heap because the handlers outlive this call; their copies share the one index, so LEARN
  // starts on the target last shown.
  auto chosen = std::make_shared<size_t>(0);
  engine::Label* targetLabel = nullptr;
  engine::Label* learnLabel = nullptr;
  Node& previous =
      TextButton(settingsPanel, "MidiLearnPrevBtn", "<", {-200, kLearnRowY}, {28, 28}, kDepthSettingsControl);
  Node& target = TextButton(settingsPanel, "MidiLearnTargetBtn", targets[0].Text(), {-115, kLearnRowY}, {136, 28},
                            kDepthSettingsControl, &targetLabel);
  Node& next = TextButton(settingsPanel, "MidiLearnNextBtn", ">", {-30, kLearnRowY}, {28, 28}, kDepthSettingsControl);
  Node& learn = TextButton(settingsPanel, "MidiLearnBtn", "LEARN", {52, kLearnRowY}, {96, 28}, kDepthSettingsControl,
                           &learnLabel);
  Node& reset =
      TextButton(settingsPanel, "MidiResetBtn", "RESET MIDI", {160, kLearnRowY}, {104, 28}, kDepthSettingsControl);
  // The size is added before the step because the index is unsigned: with 5 targets, stepping back
  // from 0 gives (0 + 5 - 1) % 5 = 4.
  auto step = [&midi, &targets, chosen, targetLabel, learnLabel](int by) {
    // A wait for the old target ends before the index moves; the label is set afterwards, so it
    // overrides what learnChanged may have written.
    midi.StopLearning();
    *chosen = (*chosen + targets.size() + by) % targets.size();
    targetLabel->text = targets[*chosen].Text();
    learnLabel->text = "LEARN";
  };
  OnTap(previous, [step] { step(-1); });
  OnTap(next, [step] { step(1); });
  OnTap(target, [step] { step(1); });
  OnTap(learn, [&midi, &targets, chosen] {
    if (midi.learning())
      midi.StopLearning();
    else
      midi.StartLearning(targets[*chosen]);
  });
  // False can mean a start or a stop, so learning() tells which one it was.
  midi.learnChanged.SubscribeForever([&midi, learnLabel](bool learned) {
    if (learned)
      learnLabel->text = midi.saveError().empty() ? "LEARNED" : "NOT SAVED";
    else
      learnLabel->text = midi.learning() ? "MOVE IT" : "LEARN";
  });
  OnTap(reset, [&midi, learnLabel] {
    midi.UseShippedMapping();
    learnLabel->text = "LEARN";
  });
}

}  // namespace

void BuildConsoleMidi(Node& root, Node& settingsPanel) {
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
  // Without an input there is nothing to ask, and the counter reads 0.
  counters.Add("MIDI messages dropped", [&midi] { return midi.input() ? midi.input()->dropped() : 0; });

  BuildLearnRow(settingsPanel, midi);
}

}  // namespace app
