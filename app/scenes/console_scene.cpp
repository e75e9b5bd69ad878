#include "app/scenes/console_scene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/scenes/console_beat.h"
#include "app/scenes/console_cue.h"
#include "app/scenes/console_depths.h"
#include "app/scenes/console_media.h"
#include "app/scenes/console_midi.h"
#include "app/scenes/console_panels.h"
#include "app/scenes/file_browser_template.h"
#include "app/scenes/internet_alert.h"
#include "app/scenes/scene_pieces.h"
#include "app/scenes/shell_overlays.h"
#include "console/added_file_notice.h"
#include "console/beat_looper.h"
#include "console/buttons_control.h"
#include "console/deck_info.h"
#include "console/deck_sync.h"
#include "console/deck_tempo.h"
#include "console/desk_shortcuts.h"
#include "console/disk_control.h"
#include "console/keyboard_manager.h"
#include "console/main_control.h"
#include "console/other_button_control.h"
#include "console/playlist.h"
#include "console/regul_value.h"
#include "console/sound_pack.h"
#include "console/track_control.h"
#include "console/watch_control.h"
#include "engine/audio/audio_voice.h"
#include "engine/audio/clip_folder_load.h"
#include "engine/audio/mixer_params.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/resources.h"
#include "engine/core/time.h"
#include "engine/ui/box_collider.h"
#include "engine/ui/button.h"
#include "engine/ui/circle_collider.h"
#include "engine/ui/grid.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tween_position.h"
#include "engine/ui/ui_root.h"
#include "shell/back_button.h"

namespace app {
namespace {

using engine::Node;
using engine::Vec2;

// Design area 1280 x 720; every position below is relative to its centre (y upwards).
constexpr float kDesignWidth = 1280;
constexpr float kDesignHeight = 720;

// Drawing depths: the playlist panels slide over the decks, their labels above their entries.
constexpr int kDepthBackground = -1;
constexpr int kDepthDeck = 0;
constexpr int kDepthArm = 4;
constexpr int kDepthPlaylist = 5;
constexpr int kDepthEntry = 6;
constexpr int kDepthEntryText = 7;

constexpr float kPlatterY = 80;
constexpr float kVinylSize = 320;
// The platter's markers, from the record artwork's 512 units (0.625 design pixels each): their
// centres' distance from the spindle and their sizes with a little margin for smooth edges.
constexpr float kVinylUnit = kVinylSize / 512;
constexpr float kLabelMarkerRadius = 76 * kVinylUnit;
constexpr float kRimMarkerRadius = 247 * kVinylUnit;
constexpr Vec2 kLabelMarkerSize{14 * kVinylUnit, 44 * kVinylUnit};
constexpr Vec2 kRimMarkerSize{10 * kVinylUnit, 18 * kVinylUnit};
constexpr float kPlatterBaseSize = 340;
constexpr float kTransportY = -138;

// The playlist panels' geometry as the playlist component lays it out from the background:
// a third of the width, three quarters of the height, an eighth of that per entry.
constexpr int kPanelWidth = static_cast<int>(kDesignWidth) / 3;
constexpr int kPanelHeight = static_cast<int>(kDesignHeight) * 3 / 4;
constexpr int kEntryHeight = kPanelHeight / 8;

struct DeckSide {
  bool left;
  std::string name;  // "Left" or "Right": the prefix of the deck's node names
  // The platter centre: on the deck's scratch centre line, 0.185 (left) or 0.816 (right) of the
  // width, rounded to a whole pixel so that a press at the centre falls clearly on one side.
  float platterX;
  float outward;  // -1 towards the left screen edge on the left deck, +1 on the right deck
  std::string vinyl;
  std::string mixerGroup;
  engine::Color accent;
};

DeckSide LeftSide() {
  return {.left = true,
          .name = "Left",
          .platterX = std::round(0.185f * kDesignWidth) - kDesignWidth / 2,
          .outward = -1,
          .vinyl = "VinylLeft",
          .mixerGroup = engine::MixerParams::kLeftGroup,
          .accent = kCyan};
}
DeckSide RightSide() {
  return {.left = false,
          .name = "Right",
          .platterX = std::round(0.816f * kDesignWidth) - kDesignWidth / 2,
          .outward = 1,
          .vinyl = "VinylRight",
          .mixerGroup = engine::MixerParams::kRightGroup,
          .accent = kOrange};
}

Node& SpriteNode(Node& parent, std::string name, const std::string& spriteName, Vec2 position, Vec2 size, int depth) {
  Node& node = Group(parent, std::move(name), position);
  AddSprite(node, spriteName, size, depth);
  return node;
}

engine::Label& TextNode(Node& parent, std::string name, std::string text, Vec2 position, int fontSize,
                        engine::Color color = kTextDim, float width = 160) {
  return Text(parent, std::move(name), std::move(text), position, fontSize, color, width, kDepthText);
}
engine::Label& TextNode(Node& parent, std::string name, const Tr& text, Vec2 position, int fontSize,
                        engine::Color color = kTextDim, float width = 160) {
  return Text(parent, std::move(name), text, position, fontSize, color, width, kDepthText);
}

// The sprites of a console button: shown at start, the two its control switches between
// (`off` and `on`), and one shown while it is held (buttons whose control never switches).
struct ButtonLook {
  std::string shown;
  std::string off;
  std::string on;
  std::string held;
};

ButtonLook Plain(const std::string& sprite, const std::string& held = {}) { return {sprite, sprite, sprite, held}; }

// A console button that acts by its node name.
console::ButtonsControl& ConsoleButton(Node& parent, const std::string& name, Vec2 position, Vec2 size,
                                       const ButtonLook& look, Node* root, Node* disk) {
  Node& node = SpriteNode(parent, name, look.shown, position, size, kDepthControl);
  if (!look.held.empty()) node.AddComponent<engine::Button>().pressedSprite = look.held;
  auto& control = node.AddComponent<console::ButtonsControl>();
  control.off = look.off;
  control.on = look.on;
  control.root = root;
  control.disk = disk;
  return control;
}

// A pill-shaped mixer button with an icon drawn in its artwork and its name written beside it.
console::ButtonsControl& PillButton(Node& parent, const std::string& name, const Tr& text, Vec2 position,
                                    const ButtonLook& look, Node* root) {
  auto& control = ConsoleButton(parent, name, position, {112, 41}, look, root, nullptr);
  // Two lines of room, as a long word in some languages needs.
  TextNode(control.node(), name + "Text", text, {19, 0}, 12, kTextBright, 68).SetSize(68, 12 * 1.4f * 2);
  return control;
}

// A slider whose track is an invisible frame exactly as long as the thumb travels, with the
// groove artwork and the thumb as children.
engine::Slider& MakeSlider(Node& parent, const std::string& name, Vec2 position, bool vertical, float travel) {
  Node& node = Group(parent, name, position);
  auto& track = node.AddComponent<engine::Widget>();
  auto& slider = node.AddComponent<engine::Slider>();
  auto& hit = node.AddComponent<engine::BoxCollider>();
  if (vertical) {
    track.SetSize(24, travel);
    hit.size = {64, travel + 36};
    slider.fillDirection = engine::ProgressBar::FillDirection::BottomToTop;
    SpriteNode(node, name + "Groove", "FaderTrack", {}, {36, travel + 30}, kDepthControl);
    Node& fill = SpriteNode(node, name + "Fill", "FaderFill", {0, 0}, {6, travel}, kDepthControl);
    slider.foreground = fill.GetComponent<engine::Sprite>();
    slider.thumb = &SpriteNode(node, name + "Thumb", "FaderThumb", {}, {58, 32}, kDepthCap);
  } else {
    track.SetSize(travel, 24);
    hit.size = {travel + 36, 64};
    slider.fillDirection = engine::ProgressBar::FillDirection::LeftToRight;
    SpriteNode(node, name + "Groove", "CrossTrack", {}, {travel + 40, 36}, kDepthControl);
    slider.thumb = &SpriteNode(node, name + "Thumb", "CrossThumb", {}, {32, 58}, kDepthCap);
  }
  return slider;
}

// The playlist entry templates: background, label (the entry's first label node), hit area.
engine::NodeTemplate EntryTemplate(std::string name, const std::string& spriteName) {
  return {
      std::move(name), [spriteName](Node& entry) {
        AddSprite(entry, spriteName, {static_cast<float>(kPanelWidth), static_cast<float>(kEntryHeight)}, kDepthEntry);
        entry.AddComponent<engine::BoxCollider>();
        engine::Label& label = TextNode(entry, "Name", "", {24, 0}, 17, kTextBright, kPanelWidth - 110);
        label.alignment = engine::TextAlignment::Left;
        label.depth = kDepthEntryText;
        entry.AddComponent<console::TrackControl>();
      }};
}

// A playlist panel, closed just outside its screen edge; the scroll view is its first child
// and the entry grid the scroll view's first child.
Node& PlaylistPanel(Node& deckPanel, const DeckSide& side, Node& root) {
  Node& panel = Group(deckPanel, side.name + "Playlist");
  AddSprite(panel, "PlaylistPanel", {kPanelWidth, kPanelHeight}, kDepthPlaylist);
  const float closedX = side.outward * (kDesignWidth / 2 + kPanelWidth / 2 + 5);
  const float openX = side.outward * (kDesignWidth / 2 - kPanelWidth / 2);
  auto& slide = panel.AddComponent<engine::TweenPosition>();
  slide.from = {closedX, 0};
  slide.to = {openX, 0};
  slide.duration = 0.35f;
  slide.method = engine::Tweener::Method::EaseInOut;
  panel.localPosition = slide.from;

  Node& view = Group(panel, side.name + "PlaylistView");
  auto& frame = view.AddComponent<engine::Widget>();
  frame.SetSize(kPanelWidth, kPanelHeight - 4);
  frame.depth = kDepthPlaylist;  // the open panel takes the touches meant for the deck under it
  view.AddComponent<engine::BoxCollider>();
  view.AddComponent<engine::ScrollView>();
  Node& grid = Group(view, side.name + "PlaylistGrid", {0, kPanelHeight * 7.0f / 16});
  auto& layout = grid.AddComponent<engine::Grid>();
  layout.arrangement = engine::Grid::Arrangement::Vertical;
  layout.cellHeight = kEntryHeight;
  layout.cellWidth = kPanelWidth;

  auto& playlist = panel.AddComponent<console::Playlist>();
  playlist.builtInTemplate = EntryTemplate("PlaylistEntry", "PlaylistEntry");
  playlist.addedFileTemplate = EntryTemplate("PlaylistFileEntry", "PlaylistEntryFile");
  playlist.root = &root;
  playlist.grid = &grid;
  playlist.leftOrRight = side.left ? 1 : 0;
  return panel;
}

struct Deck {
  Node* panel = nullptr;
  Node* disk = nullptr;
  Node* playlist = nullptr;
  engine::AudioVoice* voice = nullptr;
  console::DiskControl* control = nullptr;
  console::ButtonsControl* play = nullptr;
  console::ButtonsControl* prev = nullptr;
  console::ButtonsControl* next = nullptr;
  console::ButtonsControl* loop = nullptr;
};

// Deck panel children: 0 platter base, 1 platter, 2 transport, 3 playlist, then the tone arm
// and the effects panel. The transport reaches the play button and the playlist by position.
Deck BuildDeck(Node& root, const DeckSide& side) {
  Deck deck;
  const float x = side.platterX;
  deck.panel = &Group(root, side.name + "Deck");
  Node& panel = *deck.panel;

  Node& base = SpriteNode(panel, side.name + "PlatterBase", "PlatterBase", {x, kPlatterY},
                          {kPlatterBaseSize, kPlatterBaseSize}, kDepthDeck);
  // The record's body (grooves, label, the light's sheen) is the same at every angle, so it stays
  // still on the base while the platter node turns; only the two markers ride on the platter and
  // show its angle. Turning the whole record would rotate a large picture every frame.
  SpriteNode(base, side.name + "Vinyl", side.vinyl, {}, {kVinylSize, kVinylSize}, kDepthControl);
  Node& disk = Group(panel, side.name + "Disk", {x, kPlatterY});
  deck.disk = &disk;
  SpriteNode(disk, side.name + "LabelMarker", "VinylLabelMarker", {0, kLabelMarkerRadius}, kLabelMarkerSize,
             kDepthControl);
  SpriteNode(disk, side.name + "RimMarker", "VinylRimMarker", {0, kRimMarkerRadius}, kRimMarkerSize, kDepthControl);
  disk.AddComponent<engine::CircleCollider>().radius = kVinylSize / 2;
  deck.voice = &disk.AddComponent<engine::AudioVoice>();
  deck.voice->SetOutputGroup(side.mixerGroup);
  deck.control = &disk.AddComponent<console::DiskControl>();
  deck.control->root = &root;
  deck.control->mixer = engine::MixerGroup(side.mixerGroup);
  deck.control->leftOrRight = side.left ? 1 : -1;
  deck.control->isLeft = side.left ? 1 : 0;

  Node& transport = Group(panel, side.name + "Transport", {x, kTransportY});
  const Vec2 button{58, 58};
  // While the deck plays its play button shows pause (the control's `off`), otherwise play.
  deck.play =
      &ConsoleButton(transport, "PlayBtn", {-144, 0}, button, {"BtnPlay", "BtnPause", "BtnPlay", {}}, &root, &disk);
  ConsoleButton(transport, "StopBtn", {-72, 0}, button, Plain("BtnStop", "BtnStopOn"), &root, &disk);
  deck.prev = &ConsoleButton(transport, "PrevBtn", {0, 0}, button, Plain("BtnPrev", "BtnPrevOn"), &root, &disk);
  deck.next = &ConsoleButton(transport, "NextBtn", {72, 0}, button, Plain("BtnNext", "BtnNextOn"), &root, &disk);
  deck.loop =
      &ConsoleButton(transport, "LoopBtn", {144, 0}, button, {"BtnLoop", "BtnLoop", "BtnLoopOn", {}}, &root, &disk);
  deck.control->loopBtn = &deck.loop->node();

  deck.playlist = &PlaylistPanel(panel, side, root);

  // The tone arm turns about its pivot outside the platter's top corner. Its artwork points down
  // and is tilted so that the needle's travel (-5 to +10 degrees on the left deck, mirrored on the
  // right) sweeps the grooves from the rim (radius 148) to the label (radius 88).
  Node& needle = Group(panel, side.name + "Needle", {x + side.outward * 197, kPlatterY + 166});
  needle.localRotation = side.outward * 22;  // resting beside the record until the deck spins
  Node& arm = SpriteNode(needle, side.name + "ToneArm", "ToneArm", {}, {83, 304}, kDepthArm);
  arm.GetComponent<engine::Sprite>()->pivot = {0.5f, 360.0f / 440.0f};  // the pivot of the artwork
  arm.localRotation = -side.outward * 20.3f;
  deck.control->needle = &needle;

  // The song on the deck under its transport: title, then time and tempo.
  auto& info = panel.AddComponent<console::DeckInfo>();
  info.disk = &disk;
  info.title = &TextNode(panel, side.name + "SongTitle", "", {x, -192}, 15, kTextBright, 300);
  info.time = &TextNode(panel, side.name + "SongTime", "", {x - 70, -216}, 13, kTextDim, 150);
  // The tempo comes from the track's analysis, not from its name.
  auto& tempo = panel.AddComponent<console::DeckTempo>();
  tempo.disk = &disk;
  tempo.bpmText = &TextNode(panel, side.name + "BpmText", "", {x + 90, -216}, 13, side.accent, 100);

  // The deck's name in the top bar, in the room between the panel buttons around it (the
  // add-track button outside, the pad buttons or the info and settings buttons inside).
  TextNode(panel, side.name + "DeckName", side.left ? Tr{"deck.left", "LEFT DECK"} : Tr{"deck.right", "RIGHT DECK"},
           {side.left ? x - 13 : x + 23, 336}, 15, side.accent, side.left ? 150 : 140);
  return deck;
}

// The mixer strip between the decks: per deck the volume fader with its mute icon; the
// crossfader; the preset, automix and sync buttons.
void BuildMixer(Node& root, Deck& left, Deck& right, engine::Slider*& crossFade, console::ButtonsControl*& sync) {
  Node& mixer = Group(root, "Mixer");

  auto& preset =
      PillButton(mixer, "PresetBtn", {"mixer.preset", "PRESET"}, {-122, 262}, Plain("BtnPreset", "BtnPresetOn"), &root);
  preset.dopObj1 = right.playlist;
  preset.dopObj2 = left.playlist;
  auto& automix = PillButton(mixer, "AutomixBtn", {"mixer.automix", "AUTOMIX"}, {0, 262},
                             {"BtnAutomix", "BtnAutomix", "BtnAutomixOn", {}}, &root);
  automix.dopObj1 = right.disk;
  automix.dopObj2 = left.disk;
  sync = &PillButton(mixer, "SynhBtn", {"mixer.sync", "SYNC"}, {122, 262}, Plain("BtnSync", "BtnSyncOn"), &root);
  sync->dopObj1 = right.disk;
  sync->dopObj2 = left.disk;

  for (Deck* deck : {&left, &right}) {
    const bool isLeft = deck == &left;
    const std::string side = isLeft ? "Left" : "Right";
    const float dir = isLeft ? -1 : 1;
    Node& icon = SpriteNode(mixer, "OnVolum" + side, "OnS", {dir * 60, 212}, {36, 36}, kDepthControl);
    icon.AddComponent<engine::Button>();
    engine::Slider& volume = MakeSlider(mixer, side + "Volume", {dir * 60, 68}, true, 190);
    volume.SetValue(0.8f);
    auto& regul = volume.node().AddComponent<console::RegulValue>();
    regul.NameDisk = isLeft ? console::Sel::Left : console::Sel::Right;
    regul.Vinils = deck->voice;
  }

  crossFade = &MakeSlider(mixer, "CrossFade", {0, -250}, false, 280);
  crossFade->SetValue(0.5f);
  TextNode(mixer, "CrossFadeText", Tr{"mixer.crossfader", "CROSSFADER"}, {0, -290}, 11);
  TextNode(mixer, "CrossFadeLeftText", Tr{"mixer.crossfader.left", "L"}, {-172, -250}, 13, kCyan, 20);
  TextNode(mixer, "CrossFadeRightText", Tr{"mixer.crossfader.right", "R"}, {172, -250}, 13, kOrange, 20);
}

template <typename T>
T* Find(Node& root, const std::string& name) {
  Node* node = root.FindDescendant(name);
  return node ? node->GetComponent<T>() : nullptr;
}

// A short message over the console (a file that cannot be played), gone after a few seconds.
class Toast : public engine::Component {
 public:
  static constexpr double kSeconds = 5;
  static constexpr float kPadding = 40;
  engine::Label* label = nullptr;
  engine::Sprite* box = nullptr;
  engine::Panel* panel = nullptr;  // the message and its box fade together

  // The box fits the message (up to two lines of it), so that nothing of it stands outside.
  void Show(const std::string& text) {
    label->text = text;
    const engine::Vec2 size = label->PrintedSize();
    box->SetSize(std::clamp(size.x + kPadding, 160.0f, label->width + kPadding), size.y + kPadding / 2);
    panel->alpha = 1;
    left_ = kSeconds;
  }
  void Update() override {
    if (left_ > 0 && (left_ -= engine::Time::unscaledDeltaTime) <= 0) panel->alpha = 0;
  }

 private:
  double left_ = 0;
};

void BuildToast(Node& root, console::SoundPack& pack) {
  constexpr int kDepthToast = 30;  // over the panels and pop-ups of the console, under the browser
  Node& node = Group(root, "Toast", {0, 190});
  auto& toast = node.AddComponent<Toast>();
  // Lighter than every panel, so that it stands out over an open playlist as well.
  toast.box = &AddSprite(node, "", {620, 44}, kDepthToast);
  toast.box->color = {0.2f, 0.23f, 0.29f, 0.97f};
  toast.panel = &node.AddComponent<engine::Panel>();
  toast.panel->alpha = 0;
  toast.label = &Text(node, "ToastText", "", {}, 16, kTextBright, 600, kDepthToast + 1);
  toast.label->fit = engine::TextFit::Wrap;
  toast.label->SetSize(600, 16 * 1.4f * 2);
  pack.fileFailed.SubscribeForever([&toast](const std::string& text) { toast.Show(text); });
  pack.packsMissing.SubscribeForever([&toast](const std::string& text) { toast.Show(text); });
  for (const char* name : {"LeftSyncBtn", "RightSyncBtn"})
    if (auto* sync = Find<console::DeckSync>(root, name))
      sync->message.SubscribeForever([&toast](const std::string& text) { toast.Show(text); });
  for (const char* name : {"LeftDeck", "RightDeck"})
    if (auto* looper = Find<console::BeatLooper>(root, name))
      looper->message.SubscribeForever([&toast](const std::string& text) { toast.Show(text); });
  if (auto* notice = root.GetComponent<console::AddedFileNotice>())
    notice->message.SubscribeForever([&toast](const std::string& text) { toast.Show(text); });
}

// The keyboard shortcuts and the desktop actions that subscribe to them.
void BuildKeyboard(Node& root, const Deck& left, const Deck& right) {
  Node& keys = Group(root, "Keyboard");
  keys.AddComponent<console::KeyboardManager>();
  auto& shortcuts = keys.AddComponent<console::DeskShortcuts>();
  shortcuts.rightDisk = right.disk;
  shortcuts.leftDisk = left.disk;
  shortcuts.rightAdd = Find<console::OtherButtonControl>(root, "RightAddTrackBtn");
  shortcuts.leftAdd = Find<console::OtherButtonControl>(root, "LeftAddTrackBtn");
  shortcuts.recButton = Find<console::ButtonsControl>(root, "RecBtn");
  shortcuts.saveButton = Find<console::ButtonsControl>(root, "SaveBtn");
  shortcuts.saveDialog = root.FindDescendant("SaveDialog");
  shortcuts.libraryPanel = root.FindDescendant("LibraryPanel");
}

void LoadPadSounds(console::SoundPack& pack) {
  pack.padSounds = engine::LoadAllClips("Snd/Oneshots");
  if (pack.padSounds.empty()) engine::Log::Warning("Console: no pad samples in \"Snd/Oneshots\"");
}

}  // namespace

void BuildConsoleScene() {
  Node& root = Node::Create("UI Root");
  root.AddComponent<engine::UiRoot>();
  auto& pack = root.AddComponent<console::SoundPack>();
  root.AddComponent<console::MainControl>();
  root.AddComponent<engine::AudioVoice>();
  pack.browserTemplate = FileBrowserTemplate();
  Node::Create("BackButton", &root).AddComponent<shell::BackButton>();  // closes the top pop-up, else quits
  ShowLoadingWhileDecoding(root, pack);
  LoadPadSounds(pack);
  if (engine::Resources::List(console::SoundPack::PresetFolder(1)).empty()) {
    engine::Log::Warning("Console: the preset folder \"" + console::SoundPack::PresetFolder(1) +
                         "\" is empty or missing; the playlists stay empty");
  }

  SpriteNode(root, "MainBackground", "Background", {}, {kDesignWidth, kDesignHeight}, kDepthBackground);
  TextNode(root, "Title", "TWIN DECK", {0, 336}, 20, kTextBright, 240);
  auto& presetInfo = Group(root, "PresetInfo").AddComponent<console::DeckInfo>();
  presetInfo.root = &root;
  presetInfo.preset = &TextNode(root, "PresetName", "", {0, 312}, 12, kTextDim, 200);

  Deck left = BuildDeck(root, LeftSide());
  Deck right = BuildDeck(root, RightSide());
  engine::Slider* crossFade = nullptr;
  console::ButtonsControl* sync = nullptr;
  BuildMixer(root, left, right, crossFade, sync);

  left.control->anotherDisk = right.disk;
  right.control->anotherDisk = left.disk;
  left.control->crossFade = &crossFade->node();
  right.control->crossFade = &crossFade->node();

  auto& watch = Group(root, "RemoteControl").AddComponent<console::WatchControl>();
  watch.playL = left.play;
  watch.nextL = left.next;
  watch.prevL = left.prev;
  watch.playR = right.play;
  watch.nextR = right.next;
  watch.prevR = right.prev;
  watch.synh = sync;
  watch.crossFade = crossFade;

  Node& settingsPanel = BuildConsolePanels(root);
  BuildConsoleMedia(root, &settingsPanel);
  BuildConsoleBeat(root, settingsPanel);
  BuildConsoleCue(root, settingsPanel);
  BuildConsoleMidi(root, settingsPanel);
  BuildKeyboard(root, left, right);
  BuildToast(root, pack);
  BuildPauseOverlay(root);
  BuildInternetAlert(root);
}

}  // namespace app
