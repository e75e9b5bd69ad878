/*
 * Turns key presses into clicks on the console's own buttons, and into view changes and quitting.
 * The shortcuts arrive by two ways, KeyboardManager's notifications and the Control chords polled
 * in Update, and both end in the same methods. Update also keeps leftTouched, which PlayPause and
 * Open read to choose the deck.
 */
#include "console/desk_shortcuts.h"

#include "console/buttons_control.h"
#include "console/keyboard_manager.h"
#include "console/main_control.h"
#include "console/other_button_control.h"
#include "console/sound_pack.h"
#include "engine/core/device.h"
#include "engine/core/node.h"
#include "engine/input/input.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_canvas.h"

namespace console {

using engine::Input;
using engine::Key;

void DeskShortcuts::Awake() {
  // The handlers capture this, so their subscriptions are kept and then cleared in OnDestroy.
  auto on = [this](KeyboardAction& action, auto handler) { subscriptions_.push_back(action.Subscribe(handler)); };
  on(KeyboardManager::SpacePressed, [this] { PlayPause(); });
  on(KeyboardManager::SavePressed, [this] { Save(); });
  on(KeyboardManager::OpenPressed, [this] { Open(); });
  on(KeyboardManager::ExitPressed, [] { Quit(); });
  on(KeyboardManager::ZoomInPressed, [] { Zoom(kZoomStep); });
  on(KeyboardManager::ZoomOutPressed, [] { Zoom(-kZoomStep); });
}

void DeskShortcuts::OnDestroy() { subscriptions_.clear(); }

void DeskShortcuts::Update() {
  for (const engine::PointerEvent& e : Input::FramePointerEvents()) {
    if (e.type != engine::PointerEvent::Type::Down) continue;
    // On a canvas 1200 wide, a press below 400 picks the left deck and one above 800 the right;
    // the middle leaves the choice as it was.
    const float third = engine::UiCanvas::Size().x / 3;
    if (e.position.x < third) leftTouched = true;
    if (e.position.x > 2 * third) leftTouched = false;
  }
  auto chord = [](Key key) {
    return Input::GetKeyDownWith(Key::LeftControl, key) || Input::GetKeyDownWith(Key::RightControl, key);
  };
  if (chord(Key::S)) Save();
  if (chord(Key::O)) Open();
  if (chord(Key::Q)) Quit();
  if (chord(Key::Equals)) Zoom(kZoomStep);
  if (chord(Key::Minus)) Zoom(-kZoomStep);
  // Zoomed in, the arrow keys move the view over what the zoom crops; the library's rows take
  // them while it is open.
  if (libraryPanel && libraryPanel->activeInHierarchy()) return;
  // Paired with arrows by index, so both lists must keep the same order.
  const engine::Vec2 steps[] = {{-kPanStep, 0}, {kPanStep, 0}, {0, kPanStep}, {0, -kPanStep}};
  const Key arrows[] = {Key::LeftArrow, Key::RightArrow, Key::UpArrow, Key::DownArrow};
  for (int i = 0; i < 4; ++i)
    if (Input::GetKeyDown(arrows[i])) engine::UiCanvas::SetPan(engine::UiCanvas::Pan() + steps[i]);
}

bool DeskShortcuts::BrowserOpen() const {
  return SoundPack::BrowserOpen() || (libraryPanel && libraryPanel->activeInHierarchy());
}

void DeskShortcuts::PlayPause() {
  if (BrowserOpen()) return;
  if (ButtonsControl* play = MainControl::PlayButton(leftTouched ? leftDisk : rightDisk)) play->Click();
}

void DeskShortcuts::Save() {
  if (BrowserOpen()) return;
  if (recButton && recButton->isPlaying) recButton->Click();  // stops and offers the dialog
  // Read after the recording was stopped, so one call can stop and save, provided the dialog's
  // opacity is already above 0 by then.
  const auto* dialog = saveDialog ? saveDialog->GetComponent<engine::Sprite>() : nullptr;
  if (saveButton && dialog && dialog->alpha > 0) saveButton->Click();
}

void DeskShortcuts::Open() {
  if (BrowserOpen()) return;
  if (OtherButtonControl* add = leftTouched ? leftAdd : rightAdd) add->Click();
}

void DeskShortcuts::Quit() { engine::Device::Quit(); }

void DeskShortcuts::Zoom(float step) { engine::UiCanvas::SetZoom(engine::UiCanvas::Zoom() + step); }

}  // namespace console
