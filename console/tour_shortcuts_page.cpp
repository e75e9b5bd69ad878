/*
 * Copies the alpha of the tour's last page panel onto this page's panel each frame, or 0 when that
 * panel is missing.
 */
#include "console/tour_shortcuts_page.h"

#include "console/info_show.h"
#include "engine/core/node.h"
#include "engine/ui/panel.h"

namespace console {

void TourShortcutsPage::Update() {
  auto* shown = page ? page->GetComponent<engine::Panel>() : nullptr;
  if (!shown) return;
  const auto* last = tour && tour->labels[3] ? tour->labels[3]->GetComponent<engine::Panel>() : nullptr;
  shown->alpha = last ? last->alpha : 0.0f;
}

}  // namespace console
