/*
 * Ties a control's handler to a button on its node; the subscription lasts until Detach or until
 * another Attach replaces it.
 */
#include "console/click_hook.h"

#include "engine/core/node.h"
#include "engine/ui/button.h"

namespace console {

void ClickHook::Attach(engine::Component& owner, std::function<void()> onClick) {
  button_ = owner.GetComponent<engine::Button>();
  if (!button_) button_ = &owner.node().AddComponent<engine::Button>();
  subscription_ = button_->onClick.Subscribe(std::move(onClick));
}

void ClickHook::Detach() {
  subscription_.Reset();
  button_ = nullptr;
}

}  // namespace console
