/*
 * Closes open panels by clicking their own buttons, so each panel button runs its normal click
 * path and keeps its state right.
 */
#include "console/closer.h"

#include "console/other_button_control.h"
#include "engine/core/node.h"
#include "engine/ui/button.h"

namespace console {

void closer::Awake() {
  click_.Attach(*this, [this] { OnClick(); });
}

void closer::OnDestroy() { click_.Detach(); }

void closer::OnClick() {
  for (engine::Node* obj : objs) {
    auto* button = obj ? obj->GetComponent<OtherButtonControl>() : nullptr;
    if (button && button->state) button->Click();
  }
}

}  // namespace console
