#pragma once
// What the sliding console panels (effects, pads, playlists) share in their layout. Main thread.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class Node;
}

namespace console {

struct BackgroundSize {
  int width, height;
  bool found;  // false: the scene has no "MainBackground" widget and the design size stands in
};
BackgroundSize BackgroundSizeOf(const engine::Node* background);

// Sets the panel's slide (a TweenPosition on its node, added when missing) from `closed` to
// `open`. A panel open or opening stays where its slide has taken it; a closed one moves to
// `closed`, which depends on the window's shape.
void SetPanelSlide(engine::Component& panel, engine::Vec2 closed, engine::Vec2 open);

}  // namespace console
