/*
 * Reads the artwork's own size from the sprite cache and can apply it to the widget.
 */
#include "engine/ui/sprite.h"

#include "engine/ui/sprite_cache.h"

namespace engine {

Vec2 Sprite::NativeSize() const { return SpriteCache::NativeSize(atlas, spriteName); }

void Sprite::MakePixelPerfect() {
  const Vec2 size = NativeSize();
  // Artwork without a size leaves the widget's size alone.
  if (size.x > 0 && size.y > 0) SetSize(size.x, size.y);
}

}  // namespace engine
