/*
 * Builds the panels that open over the console, the top-bar buttons that open them and the rules
 * by which one closes another. The effects panels and pad rows come first, because their nodes are
 * handed to the buttons; the buttons are then linked into groups and given to the closer, which
 * the library and the help tour need in turn. Decks, playlists and the sound pack are looked up on
 * the finished console, so they must be built before this runs. The components keep plain pointers
 * and references to each other, and the settings panel is returned so that further controls can be
 * placed in it.
 */
#include "app/scenes/console_panels.h"

#include <string>
#include <vector>

#include "app/scenes/console_depths.h"
#include "app/scenes/library_panel_view.h"
#include "app/scenes/scene_pieces.h"
#include "console/added_file_notice.h"
#include "console/audio_pause_manager.h"
#include "console/automix.h"
#include "console/buttons_control.h"
#include "console/closer.h"
#include "console/disk_control.h"
#include "console/dont_go_to_sleep.h"
#include "console/info_show.h"
#include "console/other_button_control.h"
#include "console/pad.h"
#include "console/pad_creator.h"
#include "console/panel_settings.h"
#include "console/settings.h"
#include "console/sound_pack.h"
#include "console/tour_shortcuts_page.h"
#include "console/ui_knob.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/native/native_class.h"
#include "engine/ui/anchor.h"
#include "engine/ui/box_collider.h"
#include "engine/ui/button.h"
#include "engine/ui/circle_collider.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tween_position.h"
#include "native/event_service.h"
#include "shell/ui_follow_us.h"

#ifndef TWINDECK_VERSION
// Used when the build sets no version. A build that does set one must give a quoted string, since
// the value is appended to a std::string.
#define TWINDECK_VERSION "0.0.0"
#endif

namespace app {
namespace {

using engine::Node;
using engine::Vec2;

// Drawing depths: the side panels (with the playlists) over the decks, the pad panels over them,
// the tour above those (its backdrop dims only the console under the panels), then settings.
constexpr int kDepthBackdrop = 4;
constexpr int kDepthSidePanel = 5;
constexpr int kDepthSideControl = 6;
constexpr int kDepthSideText = 7;
constexpr int kDepthPadPanel = 8;
constexpr int kDepthPad = 9;
constexpr int kDepthPadText = 10;
// Above the side panels (5 to 7) and the pad panels (8 to 10), so an open panel never covers the
// button that closes it again.
constexpr int kDepthTopButton = 12;
constexpr int kDepthTourLabel = 13;
constexpr int kDepthTourText = 14;
// The step between this and the text, 17, is kDepthSettingsControl in the shared header, because
// other builders place controls in this panel too. A new depth here has to leave it free.
constexpr int kDepthSettings = 16;
constexpr int kDepthSettingsText = 18;

constexpr float kTopBarY = 336;
constexpr float kSlideSeconds = 0.35f;

// Sets only the timing, so the effects panels and the pad rows move alike.
void AddSlide(Node& panel) {
  auto& slide = panel.AddComponent<engine::TweenPosition>();
  slide.duration = kSlideSeconds;
  slide.method = engine::Tweener::Method::EaseInOut;
}

// A square top-bar button that lights up while held.
Node& TopButton(Node& root, const std::string& name, const std::string& sprite, float x) {
  Node& node = Group(root, name, {x, kTopBarY});
  AddSprite(node, sprite, {40, 40}, kDepthTopButton);
  // The pressed picture is found by name: a button using "BtnInfo" needs a "BtnInfoOn" sprite as
  // well.
  node.AddComponent<engine::Button>().pressedSprite = sprite + "On";
  return node;
}

// --- effects panels --------------------------------------------------------------------------

using Setter = void (console::DiskControl::*)(float);

// One builder serves all seven knobs of a deck: the pointer to member picks the DiskControl method
// that receives the knob's value, so a new effect needs only such a method and one more call in
// EffectsPanel.
void EffectKnob(Node& panel, console::DiskControl& disk, const std::string& name, const Tr& text, Vec2 at, float size,
                float defaultValue, Setter setter) {
  Node& node = Group(panel, name, at);
  AddSprite(node, "KnobBase", {size, size}, kDepthSideControl);
  // A round hit area as wide as the base, so the corners of the square sprite do not take touches:
  // the 96-pixel pitch knob gets a radius of 48.
  node.AddComponent<engine::CircleCollider>().radius = size / 2;
  Node& cap = Group(node, name + "Cap");
  // The cap is the part the knob moves, hence its own node. It shares the text depth to stay over
  // the base, and at 0.72 of the size it leaves a rim visible: about 69 of 96 pixels.
  AddSprite(cap, "KnobCap", {size * 0.72f, size * 0.72f}, kDepthSideText);
  auto& knob = node.AddComponent<console::UIKnob>();
  knob.foreground = &cap;
  knob.default_value = defaultValue;
  // The value is read from the knob when the event fires. The subscription is never removed, so
  // the disk has to live as long as the knob.
  knob.OnValueChange.SubscribeForever([&knob, &disk, setter] { (disk.*setter)(knob.value()); });
  // The caption's width follows the knob: 76 + 40 = 116 for the lower row, which stays within the
  // 125 pixels between neighbours, so long captions do not run into each other.
  Text(node, name + "Text", text, {0, -size / 2 - 10}, 12, kTextDim, size + 40, kDepthSideText);
}

// The panel slides in over its own deck from the screen edge; it takes the touches on it.
Node* EffectsPanel(Node& root, const std::string& side) {
  Node* deckPanel = root.FindDescendant(side + "Deck");
  Node* disk = root.FindDescendant(side + "Disk");
  auto* control = disk ? disk->GetComponent<console::DiskControl>() : nullptr;
  // Without a deck there is nothing for the knobs to drive. The null result is passed on as the
  // panel of that deck's effects button, which is still built, so the button group keeps its four
  // members.
  if (!deckPanel || !control) {
    engine::Log::Warning("Console: no " + side + " deck for its effects panel");
    return nullptr;
  }
  Node& panel = Group(*deckPanel, side + "Effects");
  AddSprite(panel, "EffectsPanel", {426, 540}, kDepthSidePanel);
  panel.AddComponent<engine::BoxCollider>();
  AddSlide(panel);
  panel.AddComponent<console::PanelSettings>();

  const bool left = side == "Left";
  Text(panel, side + "EffectsTitle",
       left ? Tr{"effects.title.left", "LEFT DECK EFFECTS"} : Tr{"effects.title.right", "RIGHT DECK EFFECTS"}, {0, 236},
       15, left ? kCyan : kOrange, 300, kDepthSideText);
  EffectKnob(panel, *control, side + "PitchKnob", Tr{"effects.pitch", "PITCH"}, {0, 148}, 96, 0.5f,
             &console::DiskControl::PitchEffect);
  Text(panel, side + "EqualiserTitle", Tr{"effects.equaliser", "EQUALISER"}, {0, 68}, 12, kTextBright, 200,
       kDepthSideText);
  EffectKnob(panel, *control, side + "HighKnob", Tr{"effects.high", "HIGH"}, {-125, 8}, 70, 0.5f,
             &console::DiskControl::HighEffect);
  EffectKnob(panel, *control, side + "MidKnob", Tr{"effects.mid", "MID"}, {0, 8}, 70, 0.5f,
             &console::DiskControl::MidEffect);
  EffectKnob(panel, *control, side + "LowKnob", Tr{"effects.low", "LOW"}, {125, 8}, 70, 0.5f,
             &console::DiskControl::LowEffect);
  Text(panel, side + "FxTitle", Tr{"effects.effects", "EFFECTS"}, {0, -82}, 12, kTextBright, 200, kDepthSideText);
  EffectKnob(panel, *control, side + "FlangerKnob", Tr{"effects.flanger", "FLANGER"}, {-125, -145}, 76, 0,
             &console::DiskControl::FlangerEffect);
  EffectKnob(panel, *control, side + "EchoKnob", Tr{"effects.echo", "ECHO"}, {0, -145}, 76, 0,
             &console::DiskControl::EchoEffect);
  EffectKnob(panel, *control, side + "DistorKnob", Tr{"effects.distortion", "DISTORTION"}, {125, -145}, 76, 0,
             &console::DiskControl::DistorEffect);
  Text(panel, side + "EffectsHint", Tr{"effects.hint", "drag a knob up or down, double-tap to reset"}, {0, -236}, 11,
       kTextDim, 380, kDepthSideText)
      .SetSize(380, 11 * 1.4f * 2);  // room for a second line
  return &panel;
}

// --- pad panels --------------------------------------------------------------------------------

engine::NodeTemplate PadTemplate() {
  // The function is only stored here and runs when a pad is made from the template. It captures
  // nothing, so it can run long after this call has returned.
  return {"Pad", [](Node& pad) {
            AddSprite(pad, "Pad", {115, 96}, kDepthPad);
            pad.AddComponent<engine::BoxCollider>();
            pad.AddComponent<engine::AudioVoice>();  // no group: straight to the master output
            pad.AddComponent<console::Pad>();
            // Room for two lines of the name across the pad's face (a long name wraps, see PadCreator).
            Text(pad, "Name", "", {0, -28}, 12, kTextBright, 104, kDepthPadText).height = 12 * 1.4f * 2;
          }};
}

// Pad i sits at i * 115 - 504, so the row's centre lies 13.5 pixels right of the panel's: the
// artwork is a frame around the row, the panel's own widget only its size and hit area.
Node& PadPanel(Node& parent, int row) {
  Node& panel = Group(parent, "Pads" + std::to_string(row));
  panel.AddComponent<engine::Widget>().depth = kDepthPadPanel;
  panel.AddComponent<engine::BoxCollider>();
  // The frame hangs on a child node so that the shift moves the artwork alone. Ten pads run from
  // -504 to 9 * 115 - 504 = 531, and the middle of that is 13.5; with their 115-pixel width they
  // cover 1150 of the frame's 1180 pixels.
  AddSprite(Group(panel, "PadPanelFrame", {13.5f, 0}), "PadPanel", {1180, 144}, kDepthPadPanel);
  AddSlide(panel);
  auto& creator = panel.AddComponent<console::PadCreator>();
  creator.padTemplate = PadTemplate();
  // Despite its name this is the number of pads in the rows before this one, not in this one: 0
  // for row 1, one full row for row 2 and two for row 3. Rows are therefore counted from 1.
  creator.numPads = (row - 1) * console::PadCreator::kPadsPerRow;
  panel.AddComponent<console::PanelSettings>();
  return panel;
}

// --- panel buttons ---------------------------------------------------------------------------

console::OtherButtonControl& PanelButton(Node& root, const std::string& name, const std::string& sprite, float x,
                                         Node* panel) {
  auto& control = TopButton(root, name, sprite, x).AddComponent<console::OtherButtonControl>();
  // May be null, when a playlist was not found or an effects panel was not built; it is passed on
  // unchecked.
  control.obj1 = panel;
  return control;
}

// Each panel button closes the other buttons of its group: the four deck panels are one group
// (the playlist and effects panels of both decks cover the same screen edges), the three pad
// rows another. Links beyond a group's size stay empty. A panel of one group that opens over an
// open panel of the other closes it.
void LinkGroups(const std::vector<console::OtherButtonControl*>& deck,
                const std::vector<console::OtherButtonControl*>& pads) {
  for (console::OtherButtonControl* button : deck) {
    std::vector<Node*> others;
    for (console::OtherButtonControl* other : deck)
      if (other != button) others.push_back(&other->node());
    // Exactly three others are expected, so the deck group must hold at least four buttons, or
    // these indexes run past the end. For LeftEffectsBtn they are the left playlist, right
    // playlist and right effects buttons.
    button->obj2 = others[0];
    button->obj3 = others[1];
    button->obj4 = others[2];
  }
  for (console::OtherButtonControl* button : pads) {
    std::vector<Node*> others;
    for (console::OtherButtonControl* other : pads)
      if (other != button) others.push_back(&other->node());
    // The pad group uses obj6 and obj7 and needs at least three buttons for the same reason.
    button->obj6 = others[0];
    button->obj7 = others[1];
  }
  // Each of the 4 * 3 pairs is recorded on both sides, so it does not matter which panel was open
  // first. A deck button ends up with three entries and a pad button with four. The entries are
  // appended, so linking the same buttons twice would double them.
  for (console::OtherButtonControl* button : deck)
    for (console::OtherButtonControl* pad : pads) {
      button->overlapping.push_back(&pad->node());
      pad->overlapping.push_back(&button->node());
    }
}

// --- help tour ---------------------------------------------------------------------------------

Node& TourLabel(Node& root, int index, const Tr& text, Vec2 at, float height = 104) {
  Node& bubble = Group(root, "TourLabel" + std::to_string(index), at);
  // Starts invisible; the bubble is faded as a whole through its panel, text included.
  bubble.AddComponent<engine::Panel>().alpha = 0;
  AddSprite(bubble, "TourBubble", {580, height}, kDepthTourLabel);
  engine::Label& label =
      Text(bubble, "TourText" + std::to_string(index), text, {}, 17, kTextBright, 540, kDepthTourText);
  // Replaces the size Text gave the label, leaving 7 pixels above and below and 20 at each side: a
  // 200-pixel bubble holds 186 pixels of text. A longer translation needs a larger height
  // argument.
  label.SetSize(540, height - 14);
  label.fit = engine::TextFit::Wrap;
  return bubble;
}

void BuildTour(Node& root, console::OtherButtonControl* padsButton, console::OtherButtonControl* effectsButton,
               console::closer& closeAll) {
  Node& backdrop = Group(root, "TourBackdrop");
  auto& dim = AddSprite(backdrop, "", {1280, 720}, kDepthBackdrop);
  dim.color = {0, 0, 0, 1};
  dim.alpha = 0;
  backdrop.AddComponent<engine::Anchor>().Stretch();

  auto& tour = Group(root, "HelpTour").AddComponent<console::InfoShow>();
  tour.bg = &backdrop;
  // Buttons and labels are matched by index, starting at 1. The third label has no button, because
  // that step explains the decks and opens no panel.
  tour.btns[1] = padsButton;
  tour.btns[2] = effectsButton;
  tour.labels[1] = &TourLabel(root, 1,
                              {"tour.pads",
                               "Sample pads: tap a pad to play its sound once.\n"
                               "Hold it a moment to loop it, tap it again to stop."},
                              {0, -130});
  tour.labels[2] = &TourLabel(root, 2,
                              {"tour.effects",
                               "Each deck's effects: pitch, equaliser, flanger, echo\n"
                               "and distortion. Drag a knob up or down."},
                              {-190, 40});
  tour.labels[3] = &TourLabel(root, 3,
                              {"tour.decks",
                               "Pick a song in a deck's playlist, press play and drag\n"
                               "the record to scratch. The crossfader blends the decks.\n"
                               "Keys: Space play/pause the deck you touched last, Ctrl+O add a file,\n"
                               "Ctrl+S save the recording, Ctrl+Q quit, Ctrl+= and Ctrl+- zoom."},
                              {0, 40}, 200);
  // The key list is not one of the tour's labels: a separate component owns this page and watches
  // the tour through its pointer.
  auto& keys = Group(root, "TourKeys").AddComponent<console::TourShortcutsPage>();
  keys.tour = &tour;
  keys.page =
      &TourLabel(root, 4,
                 {"tour.keys",
                  "Beat keys, left deck / right deck: A / L sync (held: sync holds),\n"
                  "1-5 / 6-0 loop 1, 2, 4, 8, 16 beats, Z X / N M jump -4 +4 beats,\n"
                  "C V / comma period jump -16 +16, Q W / O P nudge, D / K tempo to the middle, S / J key lock.\n"
                  "Ctrl+L music library: type to search, Up and Down pick a track,\n"
                  "Page Up and Page Down scroll, Shift+Left and Shift+Right load it to the left or right deck."},
                 {0, -192}, 240);

  // The tour presents its panels by clicking their buttons: it starts from a console with every
  // panel closed, so that each click slides its panel in (this runs before the tour's handler).
  Node& info = TopButton(root, "InfoBtn", "BtnInfo", 290);
  info.GetComponent<engine::Button>()->onClick.SubscribeForever([&closeAll] { closeAll.OnClick(); });
  // Keep this after the subscription above. If the tour's click came first, the closer would shut
  // the panel the tour had just opened.
  info.AddComponent<console::ButtonsControl>().dopObj1 = &tour.node();
}

// --- settings ----------------------------------------------------------------------------------

Node& BuildSettings(Node& root) {
  Node& panelNode = Group(root, "SettingsPanel");
  auto& panel = AddSprite(panelNode, "SettingsPanel", {440, 260}, kDepthSettings);
  panelNode.AddComponent<engine::Panel>();
  panelNode.AddComponent<engine::BoxCollider>();  // takes the touches on it while shown
  Text(panelNode, "SettingsTitle", Tr{"settings.title", "SETTINGS"}, {0, 96}, 18, kTextBright, 300, kDepthSettingsText);
  Text(panelNode, "VersionLabel", std::string("Twin Deck ") + TWINDECK_VERSION, {0, 40}, 15, kTextDim, 300,
       kDepthSettingsText);

  // Opens the consent window again, so a user can change their mind: the call the policy API makes.
  Node& privacy = Group(panelNode, "PrivacyBtn", {0, -20});
  AddSprite(privacy, "BtnDialog", {170, 50}, kDepthSettingsControl);
  privacy.AddComponent<engine::BoxCollider>();
  auto& privacyButton = privacy.AddComponent<engine::Button>();
  privacyButton.pressedSprite = "BtnDialogOn";
  privacyButton.onClick.SubscribeForever([] {
    // A missing event service makes the tap do nothing, and a failed native call is logged here
    // instead of escaping through the button's event.
    try {
      if (auto events = engine::NativeClass::Find(native::EventService::kClassName))
        events->CallStatic("showPolicyContent");
    } catch (const engine::NativeCallError& e) {
      engine::Log::Exception(std::string("Privacy: ") + e.what());
    }
  });
  Text(privacy, "PrivacyText", Tr{"settings.privacy", "PRIVACY"}, {}, 15, kTextBright, 150, kDepthSettingsText);

  Node& exit = Group(panelNode, "ExitBtn", {0, -80});
  AddSprite(exit, "BtnDialog", {170, 50}, kDepthSettingsControl);
  exit.AddComponent<engine::BoxCollider>();
  auto& exitButton = exit.AddComponent<engine::Button>();
  exitButton.pressedSprite = "BtnDialogOn";
  Text(exit, "ExitText", Tr{"settings.close", "CLOSE"}, {}, 15, kTextBright, 150, kDepthSettingsText);

  // The follow-us toggle on the left between the two buttons, the microphone on the right: clear
  // of the buttons' captions, and the column that opens upwards stays clear of the title.
  Node& follow = Group(panelNode, "FollowUsBtn", {-170, -50});
  AddSprite(follow, "BtnFollow", {40, 40}, kDepthSettingsControl);
  follow.AddComponent<engine::Button>().pressedSprite = "BtnFollowOn";
  follow.AddComponent<shell::UIFollowUs>().links = shell::UIFollowUs::LinksFromData();

  auto& settings = TopButton(root, "SettingsBtn", "BtnSettings", 334).AddComponent<console::Settings>();
  // The settings component sits on the top-bar button, so it is given both ends it works with: the
  // CLOSE button inside the panel and the panel's sprite.
  settings.ExitCollider = &exitButton;
  settings.PanelSet = &panel;
  return panelNode;
}

// A tap on the console where no control is closes every open panel.
console::closer& BuildCloser(Node& root, const std::vector<console::OtherButtonControl*>& buttons) {
  Node& catcher = Group(root, "PanelCloser");
  // Below every other depth used here, so the full-screen area gets a touch only when no control
  // above it takes it.
  catcher.AddComponent<engine::Widget>().depth = -1;
  catcher.AddComponent<engine::Anchor>().Stretch();
  catcher.AddComponent<engine::BoxCollider>();
  auto& button = catcher.AddComponent<engine::Button>();
  // The same colour in both states, so a tap on the empty console shows no press.
  button.pressedColor = button.normalColor;
  auto& close = catcher.AddComponent<console::closer>();
  // The list holds the buttons, not their panels, as the links between the groups do: a button
  // stands for its panel.
  for (console::OtherButtonControl* panelButton : buttons) close.objs.push_back(&panelButton->node());
  return close;
}

}  // namespace

Node& BuildConsolePanels(Node& root) {
  // Can be null; the add-track buttons are then built without being registered in it.
  auto* pack = root.GetComponent<console::SoundPack>();
  Node* rightPlaylist = root.FindDescendant("RightPlaylist");
  Node* leftPlaylist = root.FindDescendant("LeftPlaylist");
  Node* rightEffects = EffectsPanel(root, "Right");
  Node* leftEffects = EffectsPanel(root, "Left");

  Node& padPanels = Group(root, "PadPanels");
  Node* pads[] = {&PadPanel(padPanels, 1), &PadPanel(padPanels, 2), &PadPanel(padPanels, 3)};
  if (Node* preset = root.FindDescendant("PresetBtn"))
    if (auto* control = preset->GetComponent<console::ButtonsControl>()) control->dopObj3 = &padPanels;

  // The order matters: entries 0 and 2 go to the added-file notice and entry 3 to the tour, all by
  // index. The x positions step by 44, leaving 4 pixels between 40-pixel buttons, and mirror each
  // other around the centre.
  const std::vector<console::OtherButtonControl*> deckButtons = {
      &PanelButton(root, "LeftPlaylistBtn", "BtnList", -606, leftPlaylist),
      &PanelButton(root, "LeftEffectsBtn", "BtnFx", -562, leftEffects),
      &PanelButton(root, "RightPlaylistBtn", "BtnList", 606, rightPlaylist),
      &PanelButton(root, "RightEffectsBtn", "BtnFx", 562, rightEffects)};
  // In row order, since the tour opens the first entry as its example of a pad row.
  const std::vector<console::OtherButtonControl*> padButtons = {
      &PanelButton(root, "Pads1Btn", "BtnPads1", -318, pads[0]),
      &PanelButton(root, "Pads2Btn", "BtnPads2", -274, pads[1]),
      &PanelButton(root, "Pads3Btn", "BtnPads3", -230, pads[2])};
  LinkGroups(deckButtons, padButtons);
  auto& notice = root.AddComponent<console::AddedFileNotice>();
  notice.leftPlaylistBtn = deckButtons[0];
  notice.rightPlaylistBtn = deckButtons[2];

  // These buttons open the same playlists as the list buttons but stay out of both groups and out
  // of the closer's list. Their obj2 is the console root, not a neighbouring button.
  for (const bool left : {true, false}) {
    auto& add = PanelButton(root, left ? "LeftAddTrackBtn" : "RightAddTrackBtn", "BtnAdd", left ? -518 : 518,
                            left ? leftPlaylist : rightPlaylist);
    add.obj2 = &root;
    // The conditional picks which of the pack's two members is assigned.
    if (pack) (left ? pack->LeftAddTrackBtn : pack->RightAddTrackBtn) = &add;
  }

  std::vector<console::OtherButtonControl*> all = deckButtons;
  all.insert(all.end(), padButtons.begin(), padButtons.end());
  // Built before the library and the tour, because both keep a reference to it for closing the
  // open panels.
  console::closer& closeAll = BuildCloser(root, all);
  BuildLibraryPanel(root, [&closeAll] { closeAll.OnClick(); });
  // The right deck's effects serve as the example: the bubble for that step is centred at x = -190
  // and spans -480 to 100, leaving the right side of the screen free.
  BuildTour(root, padButtons[0], deckButtons[3], closeAll);
  Node& settings = BuildSettings(root);

  if (Node* automix = root.FindDescendant("AutomixBtn")) automix->AddComponent<console::Automix>();
  root.AddComponent<console::DontGoToSleep>();
  Group(root, "AudioPauseManager").AddComponent<console::AudioPauseManager>();
  return settings;
}

}  // namespace app
