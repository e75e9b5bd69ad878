#pragma once
// A picture from the artwork: `spriteName` is looked up in the atlas folder `atlas` of the data
// folder ("Sprites/Pad pressed.svg"; SVG or PNG). SVG artwork is rasterised at the size it is
// drawn and cached per size. An empty sprite name draws a plain rectangle in the tint colour.
// Main thread.
#include <string>

#include "engine/ui/widget.h"

namespace engine {

class Sprite : public Widget {
 public:
  static constexpr const char* kDefaultAtlas = "Sprites";

  std::string atlas = kDefaultAtlas;
  std::string spriteName;

  WidgetKind Kind() const override { return WidgetKind::Sprite; }

  // The artwork's own size in UI pixels (the SVG's width and height); {0, 0} when not found.
  Vec2 NativeSize() const;
  // Sets width and height to the native size.
  void MakePixelPerfect();
};

}  // namespace engine
