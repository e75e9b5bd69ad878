#pragma once
// The settings panel toggle, on the settings button: a click (on this node's engine::Button,
// added when missing, or on ExitCollider) shows PanelSet (opacity 1) or hides it (opacity 0),
// with an engine::Panel on its node taking the same opacity for the panel's children.
// While hidden, the hit areas of the panel and of the exit button are switched off, so that the
// invisible panel neither swallows touches nor opens itself again. While shown, its closing is
// on the back-button stack, so the back key closes it. Main thread only.
#include <memory>

#include "console/click_hook.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "shell/back_button.h"

namespace engine {
class Button;
class Sprite;
}  // namespace engine

namespace console {

class Settings : public engine::Component {
 public:
  bool press = false;  // the panel is shown
  engine::Button* ExitCollider = nullptr;
  engine::Sprite* PanelSet = nullptr;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnClick();

 private:
  void Show(bool shown);

  ClickHook click_;
  engine::Subscription exitSubscription_;  // the exit button may outlive this component
  shell::ActionId backAction_ = 0;
  std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

}  // namespace console
