/*
 * Adds the beat controls to a console that is already built and wires them to the decks' disks and
 * tempo. BuildDeckBeat finds one deck's nodes by name, makes its controls and returns pointers to
 * the components the later steps need. BuildConsoleBeat runs it for both sides and only then links
 * each SYNC to the opposite deck, because both must exist first. After that it hands both sets to
 * BeatShortcuts and adds the two switches in the settings panel.
 */
#include "app/scenes/console_beat.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/scenes/console_depths.h"
#include "app/scenes/scene_pieces.h"
#include "console/auto_gain.h"
#include "console/beat_looper.h"
#include "console/beat_markers.h"
#include "console/beat_shortcuts.h"
#include "console/deck_key_lock.h"
#include "console/deck_sync.h"
#include "console/deck_tempo.h"
#include "console/tempo_fader.h"
#include "console/tempo_nudge.h"
#include "engine/ui/box_collider.h"
#include "engine/ui/button.h"
#include "engine/ui/texture_widget.h"
#include "engine/ui/widget.h"

namespace app {
namespace {

using engine::Node;
using engine::Vec2;

constexpr float kRowY = -264;  // under the deck's title, time and tempo
constexpr float kFaderTravel = 130;
constexpr float kLoopRowY = -306;  // the loop and jump buttons, under the fader

// Carries one deck's components from its builder to the linking steps. When the deck's panel or
// disk is missing, the members after disk stay null.
struct DeckBeat {
  Node* disk = nullptr;
  console::DeckTempo* tempo = nullptr;
  console::TempoFader* fader = nullptr;
  console::DeckSync* sync = nullptr;
  console::DeckKeyLock* keyLock = nullptr;
  console::BeatLooper* looper = nullptr;
};

DeckBeat BuildDeckBeat(Node& root, const std::string& side, engine::Color accent) {
  // accent: the deck's colour, for its fader's thumb and its playing loop
  DeckBeat deck;
  Node* panel = root.FindDescendant(side + "Deck");
  deck.disk = root.FindDescendant(side + "Disk");
  if (!panel || !deck.disk) return deck;
  // DeckTempo has to be on the panel before this runs, since sync, markers, auto-gain and looper
  // are handed this pointer as it is.
  deck.tempo = panel->GetComponent<console::DeckTempo>();
  const float x = deck.disk->localPosition.x;
  // The row of KEY, SYNC and the fader: the right deck's panel reaches further out than in, so
  // its row sits a little outwards.
  const float rowX = side == "Right" ? x + 36 : x;

  Node& faderNode = Group(*panel, side + "Tempo", {rowX + 30, kRowY});
  faderNode.AddComponent<engine::Widget>().SetSize(kFaderTravel, 24);
  auto& fader = faderNode.AddComponent<console::TempoFader>();
  // The touch area reaches 15 beyond each end of the travel, so a 26 wide thumb standing at an
  // end, 13 past it, is still wholly covered. It spans rowX - 50 to rowX + 110, which leaves 2
  // free to the nudge button on either side.
  faderNode.AddComponent<engine::BoxCollider>().size = {kFaderTravel + 30, 44};
  fader.fillDirection = engine::ProgressBar::FillDirection::LeftToRight;
  fader.disk = deck.disk;
  AddSprite(Group(faderNode, side + "TempoGroove"), "CrossTrack", {kFaderTravel + 34, 30}, kDepthControl);
  fader.thumb = &Group(faderNode, side + "TempoThumb");
  AddSprite(*fader.thumb, "CrossThumb", {26, 44}, kDepthCap).color = accent;
  deck.fader = &fader;

  // The fader's centre is rowX + 30, so offsets of -70 and 130 put both buttons 100 away from it.
  // The two bends are equal and opposite.
  for (const auto& [name, text, dx, bend] :
       {std::tuple{"NudgeDownBtn", "-", -70.0f, -0.04}, std::tuple{"NudgeUpBtn", "+", 130.0f, 0.04}}) {
    Node& nudge = TextButton(*panel, side + name, text, {rowX + dx, kRowY}, {36, 36}, kDepthControl);
    auto& n = nudge.AddComponent<console::TempoNudge>();
    n.fader = &fader;
    n.bend = bend;
  }

  engine::Label* syncLabel = nullptr;
  Node& syncNode =
      TextButton(*panel, side + "SyncBtn", "SYNC", {rowX - 130, kRowY}, {64, 36}, kDepthControl, &syncLabel);
  deck.sync = &syncNode.AddComponent<console::DeckSync>();
  deck.sync->label = syncLabel;
  deck.sync->disk = deck.disk;
  deck.sync->tempo = deck.tempo;
  deck.sync->fader = &fader;

  // KEY beside SYNC, and the lock mark beside the deck's BPM (see the deck's info).
  engine::Label* keyLabel = nullptr;
  // KEY ends at rowX - 166 and SYNC begins at rowX - 162, so only 4 lie between them; a wider
  // button means moving its neighbour.
  Node& keyNode =
      TextButton(*panel, side + "KeyLockBtn", "KEY", {rowX - 188, kRowY}, {44, 36}, kDepthControl, &keyLabel);
  deck.keyLock = &keyNode.AddComponent<console::DeckKeyLock>();
  // Captures the component's pointer by value, since deck is a local that is gone by the time the
  // button is clicked.
  keyNode.GetComponent<engine::Button>()->onClick.SubscribeForever([lock = deck.keyLock] { lock->Toggle(); });
  deck.keyLock->disk = deck.disk;
  deck.keyLock->storeKey = side == "Left" ? console::DeckKeyLock::kLeftKey : console::DeckKeyLock::kRightKey;
  deck.keyLock->label = keyLabel;
  deck.keyLock->lit = accent;
  deck.keyLock->unlit = kTextBright;
  deck.keyLock->mark = &Text(*panel, side + "KeyLockMark", "", {x + 150, -216}, 13, accent, 20, kDepthControl);

  // Over the waveform overview (300 x 32, see the console's media), under nothing else.
  if (Node* wave = root.FindDescendant(side + "Waveform")) {
    Node& markerNode = Group(*wave, side + "BeatMarkers");
    auto& picture = markerNode.AddComponent<engine::TextureWidget>();
    picture.SetSize(300, 32);
    picture.Resize(300, 32);
    picture.depth = kDepthCap + 1;
    auto& markers = markerNode.AddComponent<console::BeatMarkers>();
    markers.disk = deck.disk;
    markers.tempo = deck.tempo;
    markers.picture = &picture;
  }

  auto& autoGain = panel->AddComponent<console::AutoGain>();
  autoGain.disk = deck.disk;
  autoGain.tempo = deck.tempo;

  auto& looper = panel->AddComponent<console::BeatLooper>();
  looper.disk = deck.disk;
  looper.tempo = deck.tempo;
  deck.looper = &looper;
  // 1 2 4 8 16 /2 x2 -4 +4 -16 +16, each button 30 wide with 3 between.
  struct LoopButton {
    std::string name, text;
    std::function<void()> act;
  };
  // The loop lengths have to come first: the loop that makes the buttons takes the first
  // std::size(kLengths) entries for lengths and puts just their labels into looper.lengthLabels.
  std::vector<LoopButton> buttons;
  // looper is a reference to the component on the panel, so the captures stay valid after this
  // function returns, for as long as that component exists.
  for (int beats : console::BeatLooper::kLengths)
    buttons.push_back({"Loop" + std::to_string(beats) + "Btn", std::to_string(beats),
                       [&looper, beats] { looper.ToggleLoop(beats); }});
  buttons.push_back({"LoopHalveBtn", "/2", [&looper] { looper.Halve(); }});
  buttons.push_back({"LoopDoubleBtn", "x2", [&looper] { looper.Double(); }});
  for (int beats : {-4, 4, -16, 16})
    buttons.push_back({std::string("Jump") + (beats < 0 ? "Back" : "Fwd") + std::to_string(std::abs(beats)) + "Btn",
                       (beats < 0 ? "-" : "+") + std::to_string(std::abs(beats)),
                       [&looper, beats] { looper.Jump(beats); }});
  // Centres the row on the disk: 11 buttons at a step of 33 put the first at x - 165 and the last
  // at x + 165.
  const float first = x - 0.5f * 33 * float(buttons.size() - 1);
  looper.lit = accent;
  looper.unlit = kTextBright;
  for (size_t i = 0; i < buttons.size(); ++i) {
    engine::Label* label = nullptr;
    Node& b = TextButton(*panel, side + buttons[i].name, buttons[i].text, {first + 33 * float(i), kLoopRowY}, {30, 30},
                         kDepthControl, &label);
    b.GetComponent<engine::Button>()->onClick.SubscribeForever(buttons[i].act);
    if (i < std::size(console::BeatLooper::kLengths)) looper.lengthLabels.push_back(label);
  }
  return deck;
}

std::string RangeText() { return "TEMPO ±" + std::to_string(console::TempoFader::RangePercent()) + "%"; }
std::string AutoGainText() { return console::AutoGain::On() ? "AUTO-GAIN ON" : "AUTO-GAIN OFF"; }

}  // namespace

void BuildConsoleBeat(Node& root, Node& settingsPanel) {
  DeckBeat left = BuildDeckBeat(root, "Left", kCyan);
  DeckBeat right = BuildDeckBeat(root, "Right", kOrange);
  // The pairs hold pointers, so the links land in left and right themselves. A side whose builder
  // stopped early has no sync and is skipped.
  for (auto [self, other] : {std::pair{&left, &right}, std::pair{&right, &left}}) {
    if (!self->sync) continue;
    self->sync->otherDisk = other->disk;
    self->sync->otherTempo = other->tempo;
    self->sync->otherFader = other->fader;
  }

  auto& keys = root.AddComponent<console::BeatShortcuts>();
  keys.left = {left.sync, left.looper, left.fader, left.keyLock};
  keys.right = {right.sync, right.looper, right.fader, right.keyLock};
  keys.libraryPanel = root.FindDescendant("LibraryPanel");

  engine::Label* rangeLabel = nullptr;
  Node& range = TextButton(settingsPanel, "TempoRangeBtn", RangeText(), {150, -84}, {116, 28}, kDepthSettingsControl,
                           &rangeLabel);
  // The range is changed through a static call and not on one fader, so a single button serves
  // both decks. The label text is read back after the change.
  range.GetComponent<engine::Button>()->onClick.SubscribeForever([rangeLabel] {
    console::TempoFader::NextRange();
    rangeLabel->text = RangeText();
  });
  engine::Label* gainLabel = nullptr;
  Node& gain = TextButton(settingsPanel, "AutoGainBtn", AutoGainText(), {-150, -84}, {116, 28}, kDepthSettingsControl,
                          &gainLabel);
  gain.GetComponent<engine::Button>()->onClick.SubscribeForever([gainLabel] {
    console::AutoGain::SetOn(!console::AutoGain::On());
    gainLabel->text = AutoGainText();
  });
}

}  // namespace app
