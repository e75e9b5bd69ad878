/*
 * Holds either pixels or an image path: Resize drops the path, SetImage drops the pixels, and both
 * raise the version. Writing pixels does not raise it, so such changes need Apply() to be noticed.
 */
#include "engine/ui/texture_widget.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace engine {

Rgba8 Rgba8::FromColor(Color c) {
  auto b = [](float v) { return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.f)); };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

void TextureWidget::Resize(int w, int h) {
  textureWidth_ = std::max(0, w);
  textureHeight_ = std::max(0, h);
  // Widened before multiplying, so that a large size does not overflow int.
  pixels_.assign(static_cast<std::size_t>(textureWidth_) * textureHeight_, Rgba8{});
  imagePath_.clear();
  ++version_;
}

void TextureWidget::SetPixel(int x, int y, Rgba8 c) {
  if (x < 0 || y < 0 || x >= textureWidth_ || y >= textureHeight_) return;
  pixels_[static_cast<std::size_t>(y) * textureWidth_ + x] = c;
}

Rgba8 TextureWidget::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= textureWidth_ || y >= textureHeight_) return {};
  return pixels_[static_cast<std::size_t>(y) * textureWidth_ + x];
}

void TextureWidget::Fill(Rgba8 c) { std::fill(pixels_.begin(), pixels_.end(), c); }

void TextureWidget::SetImage(const std::string& resourcePath) {
  const auto entry = Resources::Find(resourcePath);
  // An unknown resource leaves picture, size and version as they were.
  if (!entry) {
    Log::Warning("TextureWidget: no image resource '" + resourcePath + "'");
    return;
  }
  imagePath_ = entry->fullPath;
  pixels_.clear();
  textureWidth_ = textureHeight_ = 0;
  ++version_;
}

}  // namespace engine
