#pragma once
// A rectangle of the 2D interface on its node: size in UI pixels (before the node's scale), a
// pivot (the point of the rectangle that sits at the node's position, as fractions of the size),
// a drawing depth, a colour tint and an alpha. A plain Widget draws nothing; sprites, labels and
// texture widgets derive from it. Widgets are drawn in depth order, then in hierarchy order.
// Main thread.
#include <array>
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/rect.h"

namespace engine {

enum class WidgetKind { Frame, Sprite, Label, Texture };

// A widget may keep its shape: its height follows its width (or the other way round) by
// `aspectRatio` = width / height. Applied by the layout pass, anchors included.
enum class AspectMode { Free, BasedOnWidth, BasedOnHeight };

class Widget : public Component {
 public:
  Widget();

  float width = 100;
  float height = 100;
  Vec2 pivot{0.5f, 0.5f};
  int depth = 0;
  Color color = Color::White();
  // Multiplies the colour's alpha; panels above multiply it again.
  float alpha = 1;
  AspectMode aspectMode = AspectMode::Free;
  float aspectRatio = 1;

  virtual WidgetKind Kind() const { return WidgetKind::Frame; }

  void SetSize(float w, float h) {
    width = w;
    height = h;
  }
  // The rectangle in the node's own space (before its scale and rotation).
  Rect LocalRect() const;
  Vec2 LocalCenter() const { return LocalRect().Center(); }
  // Corners in world space (UI pixels): bottom-left, bottom-right, top-right, top-left.
  std::array<Vec2, 4> WorldCorners() const;
  // Axis-aligned bounds of the world corners.
  Rect WorldRect() const;
  Vec2 WorldCenter() const;
  // alpha x colour alpha x the alpha of every panel on this node and above it.
  float FinalAlpha() const;
  // Height from width (or width from height) when the aspect is kept.
  void ApplyAspect();

  // Unique for the life of the process; renderer caches key on it.
  std::uint64_t id() const { return id_; }

 private:
  std::uint64_t id_;
};

}  // namespace engine
