#pragma once
// Walks the interface of every loaded scene (the active scene, then the persistent one): the
// layout pass (UI roots and anchors, parents first), the widgets in drawing order (depth, then
// hierarchy order) with their final alpha and clip rectangle, and the hit areas topmost first.
// Engine-internal; main thread.
#include <vector>

#include "engine/ui/rect.h"

namespace engine {

class Collider;
class Widget;

struct UiDrawItem {
  Widget* widget = nullptr;
  float alpha = 1;
  bool clipped = false;
  Rect clip;  // world space, when clipped
};

struct UiHitItem {
  Collider* collider = nullptr;
  int depth = 0;
  long order = 0;
  bool clipped = false;
  Rect clip;
};

class UiTree {
 public:
  static void ApplyLayout();
  static void CollectDrawItems(std::vector<UiDrawItem>& out);
  static void CollectHitItems(std::vector<UiHitItem>& out);
  // The topmost enabled hit area under `world` (UI pixels), or nullptr.
  static Collider* HitTest(Vec2 world);
};

}  // namespace engine
