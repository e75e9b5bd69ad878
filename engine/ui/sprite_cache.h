#pragma once
// Artwork for sprites: finds a sprite's file in its atlas folder and keeps its textures. SVG
// files are rasterised stretched to the size they are drawn, once per size. A widget whose size
// is changing asks for `rounded` sizes instead: rounded up to one of a fixed ladder (steps of
// about 6 %), so an animation reuses a few textures. Other images are loaded once at their own
// size. The texture limit of QualitySettings scales both down by 2^n, and Low quality draws
// them with nearest filtering.
// Engine-internal; main thread.
#include <string>

#include "engine/core/math.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class SpriteCache {
 public:
  // Full path of the sprite's file, or "" when the atlas has none. Look-ups are remembered.
  static std::string Resolve(const std::string& atlas, const std::string& name);
  // The artwork's own size in UI pixels; {0, 0} when not found.
  static Vec2 NativeSize(const std::string& atlas, const std::string& name);
  static Vec2 NativeSizeOfFile(const std::string& path);

  // The texture for drawing `path` about pixelWidth x pixelHeight window pixels; nullptr when
  // it cannot be loaded (logged once).
  static SDL_Texture* Texture(SDL_Renderer* renderer, const std::string& path, int pixelWidth, int pixelHeight,
                              bool rounded = false);
  // The same, and where the texture's last use is stamped: writing Time::frameCount there marks
  // it drawn again without a look-up. Both stay valid while Generation() does.
  static SDL_Texture* Texture(SDL_Renderer* renderer, const std::string& path, int pixelWidth, int pixelHeight,
                              bool rounded, long*& useStamp);
  // Changes whenever a texture goes or file look-ups are forgotten (a new data folder).
  static long Generation();
  static int QuantizedSize(int pixels);

  // SVG rasterisations since start-up (benchmarks check that steady frames add none).
  static long RasterisationCount();
  // Memory of the textures held, at 4 bytes a pixel.
  static long long TextureBytes();
  // Destroys every texture; file look-ups stay (a quality change).
  static void ClearTextures();
  // Drops the textures that were not drawn in the last `idleFrames` frames.
  static void ReleaseUnused(long idleFrames);
  // Destroys every texture (the renderer is going away) and forgets file look-ups.
  static void Clear();
};

}  // namespace engine
