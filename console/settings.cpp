#include "console/settings.h"

#include <memory>
#include <utility>

#include "engine/core/node.h"
#include "engine/ui/button.h"
#include "engine/ui/collider.h"
#include "engine/ui/panel.h"
#include "engine/ui/sprite.h"
#include "shell/back_button.h"

namespace console {
namespace {

void EnableColliders(engine::Node& node, bool enabled) {
  for (engine::Collider* collider : node.GetComponents<engine::Collider>()) collider->SetEnabled(enabled);
  for (const auto& child : node.children()) EnableColliders(*child, enabled);
}

}  // namespace

void Settings::Awake() {
  click_.Attach(*this, [this] { OnClick(); });
  if (ExitCollider) exitSubscription_ = ExitCollider->onClick.Subscribe([this] { OnClick(); });
  Show(press);
}

// Again once every component of the scene has woken: an exit button added its hit area since.
void Settings::Start() { Show(press); }

void Settings::OnDestroy() {
  click_.Detach();
  exitSubscription_.Reset();
}

void Settings::OnClick() {
  press = !press;
  Show(press);
}

void Settings::Show(bool shown) {
  if (shown && !backAction_ && shell::BackButton::StackExists()) {
    backAction_ = shell::BackButton::AddAction([this, alive = std::weak_ptr<int>(lifetime_)] {
      if (!alive.expired() && press) OnClick();
    });
  } else if (!shown && backAction_) {
    shell::BackButton::RemoveAction(std::exchange(backAction_, 0));
  }
  if (PanelSet) {
    PanelSet->alpha = shown ? 1.f : 0.f;
    // The panel's children (its buttons and texts) fade with it through a Panel on its node.
    if (auto* panel = PanelSet->GetComponent<engine::Panel>()) panel->alpha = PanelSet->alpha;
    EnableColliders(PanelSet->node(), shown);
  }
  if (ExitCollider) EnableColliders(ExitCollider->node(), shown);
}

}  // namespace console
