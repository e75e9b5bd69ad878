/*
 * Turns sprite names into file paths, and paths with a pixel size into SDL textures, remembering
 * every step in one shared state. SVG text is kept so that it can be rasterised again at another
 * size, while other images are loaded once and stretched when drawn. Failures are remembered as
 * well, as an empty path, a zero size or a null texture. The generation number rises whenever
 * textures are destroyed or the data folder changes, so a caller that keeps a texture or a use
 * stamp must compare it before using either again.
 */
#include "engine/ui/sprite_cache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/quality_settings.h"
#include "engine/core/resources.h"
#include "engine/core/time.h"

namespace engine {
namespace {

// `lastUsed` is the frame of the last use, and Texture hands out its address so that a caller can
// refresh it without another lookup.
struct Entry {
  SDL_Texture* texture = nullptr;
  long lastUsed = 0;
  long long bytes = 0;
};

struct State {
  std::string dataPath;
  long rootsGeneration = 0;
  std::unordered_map<std::string, std::string> paths;  // "atlas/name" -> full path or ""
  std::unordered_map<std::string, Vec2> nativeSizes;
  std::unordered_map<std::string, std::string> svgText;
  std::unordered_map<std::string, Entry> textures;  // "path|w|h"
  // The renderer that the cached textures were made with.
  SDL_Renderer* renderer = nullptr;
  long rasterisations = 0;
  long generation = 0;
};

State& S() {
  static State s;
  return s;
}

bool IsSvg(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  // The cast matters: tolower is undefined for negative char values, which non-ASCII file names
  // can contain.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".svg";
}

// Sizes from 32 up to 16384, twelve steps to each doubling and rounded up: 32, 34, 36, 39 and so
// on. Steps of about 6% let a widget that changes size slowly reuse textures instead of
// rasterising at every pixel.
const std::vector<int>& Ladder() {
  static const std::vector<int> ladder = [] {
    std::vector<int> v;
    double x = 32;
    while (x < 16384) {
      const int n = static_cast<int>(std::ceil(x));
      if (v.empty() || n > v.back()) v.push_back(n);
      x *= std::pow(2.0, 1.0 / 12.0);
    }
    return v;
  }();
  return ladder;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The value of attribute `name` inside `tag`, or "".
std::string Attribute(const std::string& tag, const std::string& name) {
  for (std::size_t at = tag.find(name + "="); at != std::string::npos; at = tag.find(name + "=", at + 1)) {
    // The name has to follow white space, so that `stroke-width=` is not taken for `width=`.
    if (at > 0 && !std::isspace(static_cast<unsigned char>(tag[at - 1]))) continue;
    const std::size_t q = at + name.size() + 1;
    if (q >= tag.size() || (tag[q] != '"' && tag[q] != '\'')) continue;
    // The value ends at the same kind of quote that opened it, so it may contain the other kind.
    const std::size_t end = tag.find(tag[q], q + 1);
    if (end == std::string::npos) return "";
    return tag.substr(q + 1, end - q - 1);
  }
  return "";
}

// Removes every occurrence. After an erase the search goes on from the same index, because the
// rest of the tag has moved up to it; a longer name that merely ends in `name` is stepped over.
void RemoveAttribute(std::string& tag, const std::string& name) {
  for (std::size_t at = tag.find(name + "="); at != std::string::npos; at = tag.find(name + "=", at)) {
    if (at > 0 && !std::isspace(static_cast<unsigned char>(tag[at - 1]))) {
      ++at;
      continue;
    }
    const std::size_t q = at + name.size() + 1;
    const std::size_t end = q < tag.size() ? tag.find(tag[q], q + 1) : std::string::npos;
    if (end == std::string::npos) return;
    tag.erase(at, end + 1 - at);
  }
}

// The SVG text drawn at exactly w x h: the root element gets that size, keeps its view box
// (taken from its own size when it has none) and stretches to fill it.
std::string Resized(const std::string& svg, int w, int h) {
  const std::size_t open = svg.find("<svg");
  const std::size_t close = open == std::string::npos ? open : svg.find('>', open);
  // Text without a complete root tag is passed on unchanged.
  if (close == std::string::npos) return svg;
  std::string tag = svg.substr(open, close - open);
  // The closing slash is set aside so that new attributes are added before it.
  const bool selfClosing = !tag.empty() && tag.back() == '/';
  if (selfClosing) tag.pop_back();
  // This has to happen before width and height are removed, as they supply the view box. A root of
  // 48px by 24px gets one of 48 by 24, since atof stops at the unit.
  if (Attribute(tag, "viewBox").empty()) {
    const std::string ow = Attribute(tag, "width"), oh = Attribute(tag, "height");
    if (!ow.empty() && !oh.empty())
      tag += " viewBox=\"0 0 " + std::to_string(std::atof(ow.c_str())) + " " + std::to_string(std::atof(oh.c_str())) +
             "\"";
  }
  RemoveAttribute(tag, "width");
  RemoveAttribute(tag, "height");
  RemoveAttribute(tag, "preserveAspectRatio");
  tag += " width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" preserveAspectRatio=\"none\"";
  if (selfClosing) tag += '/';
  return svg.substr(0, open) + tag + svg.substr(close);
}

// An image scaled down by 2^limit (the texture limit); the original when the limit is 0.
SDL_Surface* Downscaled(SDL_Surface* image, int limit) {
  // Takes over `image`: the caller gets either the same surface or a smaller one, and in the
  // second case the original has been freed. A limit of 1 turns 256 x 100 into 128 x 50.
  if (!image || limit <= 0) return image;
  const int w = std::max(1, image->w >> limit), h = std::max(1, image->h >> limit);
  SDL_Surface* small = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!small) return image;
  // Copies the alpha as it is; blending onto the empty surface would alter the pixels.
  SDL_SetSurfaceBlendMode(image, SDL_BLENDMODE_NONE);
  SDL_BlitScaled(image, nullptr, small, nullptr);
  SDL_FreeSurface(image);
  return small;
}

// The caller owns the surface and gets null on failure. A size of 0 x 0 asks for the artwork's
// native size, so neither resizing nor the texture limit is applied.
SDL_Surface* LoadSurface(const std::string& path, int w, int h) {
  if (!IsSvg(path))
    return w > 0 ? Downscaled(IMG_Load(path.c_str()), QualitySettings::MasterTextureLimit()) : IMG_Load(path.c_str());
  // A reference into the map, so the text read below is stored for the next size.
  std::string& source = S().svgText[path];
  if (source.empty()) source = ReadFile(path);
  if (source.empty()) return nullptr;
  const std::string text = w > 0 && h > 0 ? Resized(source, w, h) : source;
  // The stream reads straight from `text` without copying it, so `text` has to live until the
  // stream is closed. The SVG loader leaves closing to its caller.
  SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
  if (!rw) return nullptr;
  ++S().rasterisations;
  SDL_Surface* s = IMG_LoadSVG_RW(rw);
  SDL_RWclose(rw);
  return s;
}

void DropTextures() {
  for (auto& [key, e] : S().textures)
    if (e.texture) SDL_DestroyTexture(e.texture);
  S().textures.clear();
  ++S().generation;
}

// Forgets what was learned from the files when the data folder or the resource roots change.
// Textures stay, as they are keyed by path, but the new generation tells callers to look their
// sprites up again.
void CheckDataPath() {
  State& s = S();
  const std::string data = Paths::DataPath();
  if (data == s.dataPath && Resources::RootsGeneration() == s.rootsGeneration) return;
  s.dataPath = data;
  s.rootsGeneration = Resources::RootsGeneration();
  ++s.generation;
  s.paths.clear();
  s.nativeSizes.clear();
  s.svgText.clear();
}

}  // namespace

std::string SpriteCache::Resolve(const std::string& atlas, const std::string& name) {
  CheckDataPath();
  const std::string key = atlas.empty() ? name : atlas + "/" + name;
  auto it = S().paths.find(key);
  if (it != S().paths.end()) return it->second;
  std::string path;
  if (!name.empty()) {
    if (const auto entry = Resources::Find(key)) {
      path = entry->fullPath;
    } else {
      Log::Warning("No artwork for the sprite '" + name + "' in '" + atlas + "'");
    }
  }
  // A miss is stored as an empty path, so its warning appears once and not every frame. An empty
  // name gives the same result with no warning.
  return S().paths.emplace(key, path).first->second;
}

Vec2 SpriteCache::NativeSizeOfFile(const std::string& path) {
  if (path.empty()) return {};
  auto it = S().nativeSizes.find(path);
  if (it != S().nativeSizes.end()) return it->second;
  Vec2 size;
  // Decodes the whole picture just to measure it, which is why the size is kept, even the zero
  // size of a file that failed to load.
  if (SDL_Surface* s = LoadSurface(path, 0, 0)) {
    size = {static_cast<float>(s->w), static_cast<float>(s->h)};
    SDL_FreeSurface(s);
  }
  S().nativeSizes[path] = size;
  return size;
}

Vec2 SpriteCache::NativeSize(const std::string& atlas, const std::string& name) {
  return NativeSizeOfFile(Resolve(atlas, name));
}

int SpriteCache::QuantizedSize(int pixels) {
  // Small sizes stay exact, since rounding would show most there. Larger ones go up to the next
  // step, 35 to 36 and 37 to 39, and those beyond the last step are left as they are.
  if (pixels <= 32) return std::max(pixels, 1);
  const auto& ladder = Ladder();
  const auto it = std::lower_bound(ladder.begin(), ladder.end(), pixels);
  return it == ladder.end() ? pixels : *it;
}

SDL_Texture* SpriteCache::Texture(SDL_Renderer* renderer, const std::string& path, int w, int h, bool rounded) {
  long* stamp = nullptr;
  return Texture(renderer, path, w, h, rounded, stamp);
}

long SpriteCache::Generation() {
  // Checked first, so that a changed data folder already shows in the number returned.
  CheckDataPath();
  return S().generation;
}

SDL_Texture* SpriteCache::Texture(SDL_Renderer* renderer, const std::string& path, int w, int h, bool rounded,
                                  long*& useStamp) {
  State& s = S();
  if (!renderer || path.empty()) return nullptr;
  // A texture works only with the renderer that created it.
  if (renderer != s.renderer) {
    DropTextures();
    s.renderer = renderer;
  }
  const bool svg = IsSvg(path);
  // The texture limit halves the rasterised size n times; images are scaled down at load.
  const int limit = QualitySettings::MasterTextureLimit();
  // An SVG 100 pixels wide is rounded up to 102, and a limit of 1 then halves it to 51. Other
  // images use 1 x 1, giving a single texture for all drawn sizes; being above 0, it also makes
  // LoadSurface apply the limit.
  const int qw = !svg ? 1 : std::max((rounded ? QuantizedSize(w) : std::max(w, 1)) >> limit, 1);
  const int qh = !svg ? 1 : std::max((rounded ? QuantizedSize(h) : std::max(h, 1)) >> limit, 1);
  std::string key = path;
  key += '|';
  key += std::to_string(qw);
  key += '|';
  key += std::to_string(qh);
  auto it = s.textures.find(key);
  if (it == s.textures.end()) {
    Entry e;
    if (SDL_Surface* surface = LoadSurface(path, qw, qh)) {
      e.texture = SDL_CreateTextureFromSurface(renderer, surface);
      SDL_FreeSurface(surface);
    }
    if (!e.texture) Log::Warning("Artwork could not be loaded: " + path + " (" + IMG_GetError() + ")");
    if (e.texture) {
      SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(e.texture,
                              QualitySettings::Current().nearestFiltering ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
      int tw = 0, th = 0;
      // The size is read back from the texture because for plain images the key does not hold it.
      // Memory is counted as four bytes per pixel.
      SDL_QueryTexture(e.texture, nullptr, nullptr, &tw, &th);
      e.bytes = static_cast<long long>(tw) * th * 4;
    }
    // An entry without a texture is stored too, so broken artwork is not loaded and reported again
    // on every draw.
    it = s.textures.emplace(std::move(key), e).first;
  }
  it->second.lastUsed = Time::frameCount;
  // Adding entries to an unordered_map does not move existing ones, so this address holds until
  // the entry is erased, and each place that erases one raises the generation.
  useStamp = &it->second.lastUsed;
  return it->second.texture;
}

long SpriteCache::RasterisationCount() { return S().rasterisations; }

long long SpriteCache::TextureBytes() {
  long long total = 0;
  for (const auto& [key, e] : S().textures) total += e.bytes;
  return total;
}

void SpriteCache::ClearTextures() { DropTextures(); }

// With `idleFrames` 100 in frame 500, entries last used before frame 400 go. Failed entries go as
// well, so their artwork gets another try when next asked for.
void SpriteCache::ReleaseUnused(long idleFrames) {
  auto& t = S().textures;
  for (auto it = t.begin(); it != t.end();) {
    if (it->second.lastUsed < Time::frameCount - idleFrames) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      // Erasing returns the next entry, so the loop advances by itself only when it keeps one.
      it = t.erase(it);
      ++S().generation;
    } else {
      ++it;
    }
  }
}

// The generation is raised and not reset, so a number kept from before cannot match again.
void SpriteCache::Clear() {
  State& s = S();
  DropTextures();
  s.paths.clear();
  s.nativeSizes.clear();
  s.svgText.clear();
  s.renderer = nullptr;
}

}  // namespace engine
