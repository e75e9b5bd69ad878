#pragma once
// A console control's own button (added to the control's node when it has none) with the
// control's click handler on it, for as long as the hook is attached. Main thread only.
#include <functional>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {
class Button;
}

namespace console {

class ClickHook {
 public:
  void Attach(engine::Component& owner, std::function<void()> onClick);
  void Detach();
  engine::Button* button() const { return button_; }

 private:
  engine::Button* button_ = nullptr;
  engine::Subscription subscription_;
};

}  // namespace console
