#include "console/watch_control.h"

#include <utility>

#include "console/buttons_control.h"
#include "engine/store/settings_store.h"
#include "engine/ui/slider.h"

namespace console {
namespace {

// A plain read first keeps the frame from writing to the store when nothing was asked; the
// take then reads and resets in one step, so a press the companion writes meanwhile is kept
// for the next frame rather than lost.
bool TakePress(const char* key) {
  if (engine::SettingsStore::GetInt(key) == 0) return false;
  return engine::SettingsStore::TakeMailbox(key) == 1;
}

}  // namespace

void WatchControl::Update() {
  const std::pair<const char*, ButtonsControl*> presses[] = {
      {"playL", playL}, {"nextL", nextL}, {"prevL", prevL}, {"playR", playR},
      {"nextR", nextR}, {"prevR", prevR}, {"synh", synh},
  };
  for (const auto& [key, button] : presses)
    if (TakePress(key) && button) button->Click();
  if (TakePress("crossPlus") && crossFade) crossFade->SetValue(crossFade->value() + 0.1f);
  if (TakePress("crossMinus") && crossFade) crossFade->SetValue(crossFade->value() - 0.1f);
}

}  // namespace console
