/*
 * Measures the background in whole pixels and gives a panel's slide its two end points.
 */
#include "console/panel_slide.h"

#include "engine/core/node.h"
#include "engine/ui/tween_position.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/widget.h"

namespace console {

BackgroundSize BackgroundSizeOf(const engine::Node* background) {
  if (const auto* widget = background ? background->GetComponent<engine::Widget>() : nullptr)
    return {static_cast<int>(widget->width), static_cast<int>(widget->height), true};
  return {static_cast<int>(engine::UiCanvas::kDesignWidth), static_cast<int>(engine::UiCanvas::kDesignHeight), false};
}

void SetPanelSlide(engine::Component& panel, engine::Vec2 closed, engine::Vec2 open) {
  auto* slide = panel.GetComponent<engine::TweenPosition>();
  if (!slide) slide = &panel.node().AddComponent<engine::TweenPosition>();
  slide->from = closed;
  slide->to = open;
  // A factor above 0 or a running slide means the panel is open or moving, so it is resampled
  // against the new end points; writing `closed` there would snap it shut.
  if (slide->factor() > 0 || slide->isPlaying()) {
    slide->Sample(slide->factor());
  } else {
    panel.node().localPosition = closed;
  }
}

}  // namespace console
