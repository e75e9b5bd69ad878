/*
 * Polls the keys once per frame and raises at most two of the static events: save and one other.
 * Settings and open return early, so neither save nor the chain is looked at in that frame.
 * Subscribers need no KeyboardManager instance, but nothing is raised unless one is being updated.
 */
#include "console/keyboard_manager.h"

#include "engine/input/input.h"

namespace console {

using engine::Input;
using engine::Key;

KeyboardAction KeyboardManager::SettingsPressed;
KeyboardAction KeyboardManager::ZoomOutPressed;
KeyboardAction KeyboardManager::ZoomInPressed;
KeyboardAction KeyboardManager::PastePressed;
KeyboardAction KeyboardManager::OpenPressed;
KeyboardAction KeyboardManager::SavePressed;
KeyboardAction KeyboardManager::CopyPressed;
KeyboardAction KeyboardManager::CutPressed;
KeyboardAction KeyboardManager::SpacePressed;
KeyboardAction KeyboardManager::ExitPressed;

namespace {

void Raise(const KeyboardAction& action) {
  if (action.HasSubscribers()) action.Raise();
}

}  // namespace

void KeyboardManager::Update() {
  if (!Enabled) return;
  auto chord = [](Key key) { return Input::GetKeyDownWith(Key::LeftCommand, key); };

  if (chord(Key::Comma)) {
    Raise(SettingsPressed);
    return;
  }
  if (chord(Key::O)) {
    Raise(OpenPressed);
    return;
  }
  // Save stands alone: a chain match in the same frame is raised too.
  if (chord(Key::S)) Raise(SavePressed);

  // The order decides when several keys go down in one frame: with C and V together only copy is
  // raised. Space comes last, so a chord of this chain wins over it.
  if (chord(Key::C)) {
    Raise(CopyPressed);
  } else if (chord(Key::V)) {
    Raise(PastePressed);
  } else if (chord(Key::X)) {
    Raise(CutPressed);
  } else if (chord(Key::Equals)) {
    Raise(ZoomInPressed);
  } else if (chord(Key::Minus)) {
    Raise(ZoomOutPressed);
  } else if (chord(Key::Q)) {
    Raise(ExitPressed);
  } else if (Input::GetKeyDown(Key::Space)) {
    Raise(SpacePressed);
  }
}

}  // namespace console
