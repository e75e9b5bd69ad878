/*
 * Adds the headphone cue controls to a built console. Without a node named Mixer nothing is added,
 * not even the settings buttons. Otherwise one HeadphoneCue on the mixer and one
 * OutputDevicePicker on the settings panel take the clicks, and both are given pointers to the
 * labels or knobs made here.
 */
#include "app/scenes/console_cue.h"

#include "app/scenes/console_depths.h"
#include "app/scenes/scene_pieces.h"
#include "console/headphone_cue.h"
#include "console/output_device_picker.h"
#include "console/ui_knob.h"
#include "engine/ui/button.h"
#include "engine/ui/circle_collider.h"

namespace app {
namespace {

using engine::Node;
using engine::Vec2;

constexpr float kCueRowY = -62;  // under the volume faders, above the display
constexpr float kKnobSize = 46;

// The cap is a child node of its own, so what the knob does to its foreground leaves the base and
// the caption alone.
console::UIKnob& CueKnob(Node& mixer, const std::string& name, const std::string& caption, Vec2 at,
                         float defaultValue) {
  Node& node = Group(mixer, name, at);
  AddSprite(node, "KnobBase", {kKnobSize, kKnobSize}, kDepthControl);
  node.AddComponent<engine::CircleCollider>().radius = kKnobSize / 2;
  Node& cap = Group(node, name + "Cap");
  AddSprite(cap, "KnobCap", {kKnobSize * 0.72f, kKnobSize * 0.72f}, kDepthCap);
  auto& knob = node.AddComponent<console::UIKnob>();
  knob.foreground = &cap;
  knob.default_value = defaultValue;
  Text(node, name + "Text", caption, {0, -kKnobSize / 2 - 10}, 11, kTextDim, 70, kDepthCap);
  return knob;
}

}  // namespace

void BuildConsoleCue(Node& root, Node& settingsPanel) {
  Node* mixer = root.FindDescendant("Mixer");
  if (!mixer) return;
  auto& cue = mixer->AddComponent<console::HeadphoneCue>();
  // left is captured by value because it differs in each pass; cue is a reference to the
  // component, so the click reaches the mixer's own HeadphoneCue.
  for (const bool left : {true, false}) {
    Node& button = TextButton(*mixer, left ? "LeftCueBtn" : "RightCueBtn", "CUE", {left ? -60.0f : 60.0f, kCueRowY},
                              {64, 26}, kDepthControl, left ? &cue.leftLabel : &cue.rightLabel);
    button.GetComponent<engine::Button>()->onClick.SubscribeForever([&cue, left] { cue.ToggleCue(left); });
  }
  // Both knobs sit 20 below the CUE buttons, at y -82, and 90 further out. The mix defaults to 0,
  // the volume to 1.
  cue.mixKnob = &CueKnob(*mixer, "CueMix", "CUE MIX", {-150, kCueRowY - 20}, 0);
  cue.volumeKnob = &CueKnob(*mixer, "CueVolume", "CUE VOL", {150, kCueRowY - 20}, 1);

  // Stereo is only the text the button is built with; modeLabel gives the cue component access to
  // it afterwards.
  Node& mode = TextButton(settingsPanel, "CueModeBtn", console::HeadphoneCue::ModeText(engine::CueOutputMode::Stereo),
                          {-150, -114}, {116, 28}, kDepthSettingsControl, &cue.modeLabel);
  mode.GetComponent<engine::Button>()->onClick.SubscribeForever([&cue] { cue.NextMode(); });
  // The two cards of the two devices mode: over the microphone, and beside the mode switch.
  auto& picker = settingsPanel.AddComponent<console::OutputDevicePicker>();
  Node& master = TextButton(settingsPanel, "MasterDeviceBtn", console::OutputDevicePicker::MasterText(""), {155, 12},
                            {116, 28}, kDepthSettingsControl, &picker.masterLabel);
  master.GetComponent<engine::Button>()->onClick.SubscribeForever([&picker] { picker.NextMaster(); });
  Node& phones = TextButton(settingsPanel, "PhonesDeviceBtn", console::OutputDevicePicker::PhonesText(""), {150, -114},
                            {116, 28}, kDepthSettingsControl, &picker.phonesLabel);
  phones.GetComponent<engine::Button>()->onClick.SubscribeForever([&picker] { picker.NextPhones(); });
}

}  // namespace app
