/*
 * Blends `from` and `to` into one alpha; a panel takes precedence over a widget, and with neither
 * nothing happens.
 */
#include "engine/ui/tween_alpha.h"

#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/ui/panel.h"
#include "engine/ui/widget.h"

namespace engine {

void TweenAlpha::Apply(float t) {
  const float a = Lerp(from, to, t);
  if (Panel* p = node().GetComponent<Panel>()) {
    p->alpha = a;
  } else if (Widget* w = node().GetComponent<Widget>()) {
    w->alpha = a;
  }
}

}  // namespace engine
