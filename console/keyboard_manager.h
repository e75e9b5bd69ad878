#pragma once
// Desktop keyboard shortcuts as ten global notifications. Every frame, while `Enabled`, the keys
// that went down in this frame are tested in this order, with Command the left Super key held:
//   Command+comma  SettingsPressed   (stop)
//   Command+O      OpenPressed       (stop)
//   Command+S      SavePressed       (then go on with the chain below)
//   one of, first match only: Command+C CopyPressed, Command+V PastePressed, Command+X CutPressed,
//   Command+equals ZoomInPressed, Command+minus ZoomOutPressed, Command+Q ExitPressed,
//   Space (whatever modifiers are held) SpacePressed.
// Handlers run on the main thread, in subscription order.
#include "engine/core/component.h"
#include "engine/core/event.h"

namespace console {

using KeyboardAction = engine::Event<>;

class KeyboardManager : public engine::Component {
 public:
  bool Enabled = true;

  static KeyboardAction SettingsPressed;
  static KeyboardAction ZoomOutPressed;
  static KeyboardAction ZoomInPressed;
  static KeyboardAction PastePressed;
  static KeyboardAction OpenPressed;
  static KeyboardAction SavePressed;
  static KeyboardAction CopyPressed;
  static KeyboardAction CutPressed;
  static KeyboardAction SpacePressed;
  static KeyboardAction ExitPressed;

  void Update() override;
};

}  // namespace console
