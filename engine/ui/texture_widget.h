#pragma once
// A picture written from code: RGBA pixels, row 0 at the top, uploaded by Apply(). Alternatively
// an image file of the data folder (SetImage). With neither it draws a plain rectangle in the
// tint colour, e.g. a backdrop. Main thread.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/widget.h"

namespace engine {

struct Rgba8 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  constexpr bool operator==(const Rgba8&) const = default;
  static Rgba8 FromColor(Color c);
};

class TextureWidget : public Widget {
 public:
  WidgetKind Kind() const override { return WidgetKind::Texture; }

  // New size; every pixel becomes transparent. Drops an image set with SetImage.
  void Resize(int textureWidth, int textureHeight);
  int textureWidth() const { return textureWidth_; }
  int textureHeight() const { return textureHeight_; }
  std::vector<Rgba8>& pixels() { return pixels_; }
  const std::vector<Rgba8>& pixels() const { return pixels_; }
  void SetPixel(int x, int y, Rgba8 c);
  Rgba8 GetPixel(int x, int y) const;
  void Fill(Rgba8 c);
  // Hands the pixels to the renderer; the next frame shows them.
  void Apply() { ++version_; }
  std::uint64_t version() const { return version_; }

  // Shows an image resource ("Image/OnS", with or without extension) instead of the pixels.
  void SetImage(const std::string& resourcePath);
  const std::string& imagePath() const { return imagePath_; }

 private:
  std::vector<Rgba8> pixels_;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  std::uint64_t version_ = 0;
  std::string imagePath_;
};

}  // namespace engine
