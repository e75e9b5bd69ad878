/*
 * Polls the backdrop's alpha on each update and turns it into an on/off state for panel, collider
 * and children, so flag changes also show at the next update.
 */
#include "media/save_dialog_view.h"

#include "engine/core/node.h"
#include "engine/ui/box_collider.h"
#include "engine/ui/panel.h"
#include "engine/ui/sprite.h"

namespace media {

void SaveDialogView::Update() {
  auto* backdrop = GetComponent<engine::Sprite>();
  if (!backdrop) return;
  const bool shown = backdrop->alpha > 0.01f;
  if (auto* panel = GetComponent<engine::Panel>()) panel->alpha = shown ? 1.0f : 0.0f;
  if (auto* hit = GetComponent<engine::BoxCollider>()) hit->SetEnabled(shown);
  for (const auto& child : node().children()) {
    // A null `optional` or `discard` matches no child, so its flag then has no effect.
    const bool active = shown && (child.get() != optional || optionalShown) && (child.get() != discard || discardShown);
    if (child->activeSelf() != active) child->SetActive(active);
  }
}

}  // namespace media
