#include "console/closer.h"

#include "console/other_button_control.h"
#include "engine/core/node.h"
#include "engine/ui/button.h"

namespace console {

void closer::Awake() {
  button_ = GetComponent<engine::Button>();
  if (!button_) button_ = &node().AddComponent<engine::Button>();
  subscription_ = button_->onClick.Subscribe([this] { OnClick(); });
}

void closer::OnDestroy() {
  subscription_.Reset();
  button_ = nullptr;
}

void closer::OnClick() {
  for (engine::Node* obj : objs) {
    auto* button = obj ? obj->GetComponent<OtherButtonControl>() : nullptr;
    if (button && button->state) button->Click();
  }
}

}  // namespace console
