/*
 * Turns a list of UI items into textured quads in window pixels and draws them with SDL. Recording
 * resolves each widget to a texture, a placement, clip bounds and two hashes; executing draws
 * those commands, whole or within one region. A caller that redraws only what changed asks for the
 * signature first, then records, compares the new commands with the previous ones and executes
 * them once per differing region. Per-widget caches, stamped with the frame of last use, let
 * unchanged widgets skip rasterising and uploading, and the release pass drops entries by that
 * stamp.
 */
#include "engine/ui/ui_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <type_traits>

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/ui/font_cache.h"
#include "engine/ui/sprite.h"
#include "engine/ui/sprite_cache.h"
#include "engine/ui/texture_widget.h"
#include "engine/ui/ui_canvas.h"

namespace engine {
namespace {

// Frames a size must hold before artwork is rasterised at exactly that size again.
constexpr long kSettleFrames = 30;
// Angles are drawn in steps of 1 / kAngleSteps degree, so a slowly turning picture (a tone arm
// following the track) is turned anew only now and then.
constexpr float kAngleSteps = 16;
// Memory for turned pictures; the least recently drawn go first beyond it.
constexpr long long kRotatedBytes = 8ll << 20;
constexpr double kPi = 3.14159265358979323846;

// Rounds to nearest instead of truncating: 0.5 gives 127.5 and so 128.
Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255.f)); }

// Window-pixel size of a widget: its size times the node's world scale and the canvas scale.
Vec2 PixelSize(const Widget& w) {
  const Vec2 s = w.node().WorldScale();
  const float k = UiCanvas::Scale();
  // The absolute values matter because a mirrored node has a negative scale, and artwork is
  // requested by a positive size.
  return {std::fabs(w.width * s.x * k), std::fabs(w.height * s.y * k)};
}

}  // namespace

// Turned pictures need render targets, so keeping them is switched on only when the software
// renderer also reports target textures. If the query fails, the flag keeps its default of false.
UiRenderer::UiRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) == 0)
    cacheRotations = (info.flags & SDL_RENDERER_SOFTWARE) && (info.flags & SDL_RENDERER_TARGETTEXTURE);
  // One white texel stretched over a rectangle and tinted by the colour mod makes a plain quad. If
  // it can't be created, Quad returns false for plain rectangles and they are left out.
  white_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
  if (white_) {
    const Uint32 pixel = 0xffffffffu;
    SDL_UpdateTexture(white_, nullptr, &pixel, 4);
    SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
  }
}

// Frees the textures this class made. Those in sprites_ are borrowed from SpriteCache and must not
// be destroyed here. The SDL renderer has to outlive this object, because destroying it would free
// the textures first.
UiRenderer::~UiRenderer() {
  for (auto& [id, e] : labels_)
    if (e.texture) SDL_DestroyTexture(e.texture);
  for (auto& [id, e] : textures_)
    if (e.texture) SDL_DestroyTexture(e.texture);
  for (auto& [key, e] : rotated_) SDL_DestroyTexture(e.texture);
  if (white_) SDL_DestroyTexture(white_);
}

void UiRenderer::ReleaseUnused(long idleFrames) {
  // Entries used before this frame go: at frame 1000 with 120 idle frames the limit is 880, so a
  // stamp of 879 is dropped and 880 stays. With -1 the limit is 1001, which drops even what was
  // drawn in this frame.
  const long limit = Time::frameCount - idleFrames;
  for (auto it = labels_.begin(); it != labels_.end();) {
    if (it->second.lastUsed < limit) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = labels_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = sizes_.begin(); it != sizes_.end();) {
    it = it->second.lastUsed < limit ? sizes_.erase(it) : std::next(it);
  }
  for (auto it = sprites_.begin(); it != sprites_.end();) {
    // Only the borrowed pointer is forgotten; the texture itself stays with SpriteCache.
    it = it->second.lastUsed < limit ? sprites_.erase(it) : std::next(it);
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.lastUsed < limit) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
  // Keys are copied out first because DropRotated erases from rotated_, which would invalidate the
  // iterator of a loop still walking it.
  std::vector<RotatedKey> idle;
  for (const auto& [key, e] : rotated_)
    if (e.lastUsed < limit) idle.push_back(key);
  for (const RotatedKey& key : idle) DropRotated(key);
}

void UiRenderer::Draw(const std::vector<UiDrawItem>& items) {
  std::vector<Command> commands;
  Record(items, commands);
  Execute(commands);
}

namespace {

// FNV-1a over the bytes of plain values.
class Hash {
 public:
  template <typename T>
  void Add(const T& value) {
    // Raw bytes are hashed, so a type that owns memory would contribute its pointers instead of
    // its contents. Strings go through AddText for that reason.
    static_assert(std::is_trivially_copyable_v<T>);
    const auto* p = reinterpret_cast<const unsigned char*>(&value);
    // NOLINTNEXTLINE(bugprone-sizeof-expression): a pointer's own bytes are hashed, for identity.
    for (std::size_t i = 0; i < sizeof value; ++i) h_ = (h_ ^ p[i]) * 1099511628211ull;
  }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 14695981039346656037ull;
};

void AddText(std::uint64_t& h, const std::string& text) {
  // The length goes in before the characters, so neighbouring strings can't run together: "ab"
  // then "c" mixes 2, a, b, 1, c, while "a" then "bc" mixes 1, a, 2, b, c.
  h = (h ^ text.size()) * 1099511628211ull;
  for (unsigned char ch : text) h = (h ^ ch) * 1099511628211ull;
}

// Window pixels of a clip rectangle given in UI space.
SDL_Rect ClipPixels(const Rect& clip) {
  // UI space has y pointing up and the window has it pointing down, so the window's top left
  // corner comes from the smallest x and the largest y.
  const Vec2 tl = UiCanvas::UiToWindow({clip.x, clip.yMax()});
  const Vec2 br = UiCanvas::UiToWindow({clip.xMax(), clip.y});
  SDL_Rect r{static_cast<int>(std::floor(tl.x)), static_cast<int>(std::floor(tl.y)),
             std::max(0, static_cast<int>(std::ceil(br.x - tl.x))),
             std::max(0, static_cast<int>(std::ceil(br.y - tl.y)))};
  // A one-pixel clip outside the window stands for an empty one: it keeps a real area for the clip
  // calls while no visible pixel falls inside it.
  if (r.w == 0 || r.h == 0) r = {-10, -10, 1, 1};  // nothing visible
  return r;
}

// The pixels a quad may touch: its rotated corners' box, a pixel more for filtering, in its clip.
void Bounds(UiRenderer::Command& c) {
  // Uses SDL's direction of turning, clockwise with y pointing down: at 90 degrees a point 10
  // pixels right of the centre moves to 10 pixels below it.
  const double a = c.angle * kPi / 180.0;
  const double cs = std::cos(a), sn = std::sin(a);
  const double ox = c.x + c.cx, oy = c.y + c.cy;
  double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
  for (const auto& [px, py] : {std::pair{c.x, c.y}, {c.x + c.w, c.y}, {c.x, c.y + c.h}, {c.x + c.w, c.y + c.h}}) {
    const double dx = px - ox, dy = py - oy;
    const double x = ox + dx * cs - dy * sn, y = oy + dx * sn + dy * cs;
    minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  c.left = static_cast<int>(std::floor(minX)) - 2;
  c.top = static_cast<int>(std::floor(minY)) - 2;
  c.right = static_cast<int>(std::ceil(maxX)) + 2;
  c.bottom = static_cast<int>(std::ceil(maxY)) + 2;
  if (c.clipped) {
    // Intersecting may leave right <= left or bottom <= top. Such a box means that nothing shows,
    // and Changes skips it.
    c.left = std::max(c.left, c.clipX), c.top = std::max(c.top, c.clipY);
    c.right = std::min(c.right, c.clipX + c.clipW), c.bottom = std::min(c.bottom, c.clipY + c.clipH);
  }
}

}  // namespace

// Reads widget state only and resolves no artwork, so it is cheap enough to run before deciding
// whether to record. Items are hashed in list order, so a changed drawing order changes the result
// too.
std::uint64_t UiRenderer::Signature(const std::vector<UiDrawItem>& items) const {
  Hash h;
  h.Add(UiCanvas::Scale());
  // The scale and the window position of the UI origin together cover a resized or shifted canvas,
  // which moves quads without touching a widget.
  h.Add(UiCanvas::UiToWindow({0, 0}));
  std::uint64_t texts = 0;
  for (const UiDrawItem& item : items) {
    const Widget& w = *item.widget;
    const Node& n = w.node();
    h.Add(w.id()), h.Add(item.alpha), h.Add(item.clipped), h.Add(item.clip);
    h.Add(n.WorldPosition()), h.Add(n.WorldScale()), h.Add(n.WorldRotation());
    h.Add(w.LocalRect()), h.Add(w.color), h.Add(w.depth);
    switch (w.Kind()) {
      case WidgetKind::Sprite: {
        const auto& sprite = static_cast<const Sprite&>(w);
        AddText(texts, sprite.atlas);
        AddText(texts, sprite.spriteName);
        break;
      }
      case WidgetKind::Label: {
        const auto& label = static_cast<const Label&>(w);
        AddText(texts, label.text);
        h.Add(label.fontSize), h.Add(label.alignment), h.Add(label.autoSize), h.Add(label.fit);
        break;
      }
      case WidgetKind::Texture: {
        const auto& texture = static_cast<const TextureWidget&>(w);
        AddText(texts, texture.imagePath());
        // The version stands in for the pixels, which are not read here. New pixels are noticed
        // only through a new version.
        h.Add(texture.version()), h.Add(texture.textureWidth()), h.Add(texture.textureHeight());
        break;
      }
      case WidgetKind::Frame:
        break;
    }
  }
  h.Add(texts);
  // A new font generation makes RecordLabel render its texts again although no label changed.
  h.Add(FontCache::generation());
  return h.value();
}

// Reaches one frame further than SizeChanging, on purpose. For a size changed at frame 100,
// SizeChanging is true through 129 and false at 130, while this is still true at 130. That frame
// is therefore recorded and takes the exact-size artwork; with < here an idle screen would keep
// the rounded one.
bool UiRenderer::Settling() const {
  for (const auto& [id, e] : sizes_)
    if (Time::frameCount - e.changed <= kSettleFrames) return true;
  return false;
}

void UiRenderer::Record(const std::vector<UiDrawItem>& items, std::vector<Command>& out) {
  out.clear();
  out.reserve(items.size());
  // Read once before the loop, as RecordSprite checks its cached textures against this value.
  spriteGeneration_ = SpriteCache::Generation();
  for (const UiDrawItem& item : items) {
    Widget* w = item.widget;
    Command c;
    std::uint64_t contents = 0;
    switch (w->Kind()) {
      case WidgetKind::Sprite:
        RecordSprite(static_cast<const Sprite&>(*w), item.alpha, c, contents);
        break;
      case WidgetKind::Label:
        RecordLabel(static_cast<Label&>(*w), item.alpha, c, contents);
        break;
      case WidgetKind::Texture:
        RecordTexture(static_cast<const TextureWidget&>(*w), item.alpha, c, contents);
        break;
      case WidgetKind::Frame:
        break;
    }
    // Quad sets the texture only on success, so null covers frames, empty labels, artwork that
    // wasn't found and nodes scaled to zero.
    if (!c.texture) continue;
    if (item.clipped) {
      const SDL_Rect r = ClipPixels(item.clip);
      c.clipped = true;
      c.clipX = r.x, c.clipY = r.y, c.clipW = r.w, c.clipH = r.h;
    }
    c.key = w->id();
    c.source = contents;
    // Has to follow the clip fields, since the box is cut to them.
    Bounds(c);
    Hash h;
    h.Add(c.texture), h.Add(c.x), h.Add(c.y), h.Add(c.w), h.Add(c.h), h.Add(c.cx), h.Add(c.cy), h.Add(c.angle);
    h.Add(c.flip), h.Add(c.r), h.Add(c.g), h.Add(c.b), h.Add(c.a), h.Add(c.clipped);
    // Depth is hashed although it doesn't move the quad: Changes pairs commands by widget and
    // ignores their order, so a widget that moved above or below another would otherwise look
    // unchanged.
    h.Add(c.clipX), h.Add(c.clipY), h.Add(c.clipW), h.Add(c.clipH), h.Add(c.source), h.Add(w->depth);
    c.hash = h.value();
    out.push_back(c);
  }
}

std::size_t UiRenderer::RotatedKeyHash::operator()(const RotatedKey& k) const {
  Hash h;
  h.Add(k.texture), h.Add(k.source), h.Add(k.w), h.Add(k.h), h.Add(k.cx), h.Add(k.cy), h.Add(k.angle), h.Add(k.flip);
  return static_cast<std::size_t>(h.value());
}

// Entries leave rotated_ through here so that rotatedBytes_ stays equal to 4 bytes per pixel of
// what is kept. The key may be the entry's own, as in Rotated, so it must not be read after the
// erase.
void UiRenderer::DropRotated(const RotatedKey& key) {
  const auto it = rotated_.find(key);
  if (it == rotated_.end()) return;
  rotatedBytes_ -= 4ll * it->second.width * it->second.height;
  SDL_DestroyTexture(it->second.texture);
  rotated_.erase(it);
}

// The picture is drawn turned, once, into a transparent texture with blending off, so that the
// texture holds exactly the turned pixels SDL would blend; drawing it unturned then gives the
// same result as drawing the picture turned.
const UiRenderer::RotatedEntry* UiRenderer::Rotated(const Command& c) {
  // Position, colour and alpha are left out, so a picture that moves or fades reuses its entry.
  // The source is included because a texture can get new pixels, or a new one an old address,
  // while the pointer stays equal.
  const RotatedKey key{c.texture, c.source, c.w, c.h, c.cx, c.cy, c.angle, c.flip};
  if (const auto it = rotated_.find(key); it != rotated_.end()) {
    it->second.lastUsed = Time::frameCount;
    return &it->second;
  }
  // The turned corners relative to the quad's origin.
  const double a = c.angle * kPi / 180.0, cs = std::cos(a), sn = std::sin(a);
  double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
  for (const auto& [px, py] : {std::pair{0.f, 0.f}, {c.w, 0.f}, {0.f, c.h}, {c.w, c.h}}) {
    const double dx = px - c.cx, dy = py - c.cy;
    const double x = c.cx + dx * cs - dy * sn, y = c.cy + dx * sn + dy * cs;
    minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  RotatedEntry e;
  // Shifts the turned corners so that the leftmost and topmost land at least 2 pixels inside the
  // texture. With minX -3.2 and maxX 7.5, ox is 2 + 4 = 6 and the width 8 + 3 + 6 = 17, so the
  // picture spans 2.8 to 13.5 and its filtered edges fit.
  e.ox = 2 - static_cast<int>(std::floor(minX));
  e.oy = 2 - static_cast<int>(std::floor(minY));
  e.width = static_cast<int>(std::ceil(maxX)) + 3 + e.ox;
  e.height = static_cast<int>(std::ceil(maxY)) + 3 + e.oy;
  e.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, e.width, e.height);
  if (!e.texture) return nullptr;
  // The caller may be drawing into a texture of its own, so the current target is remembered and
  // set again below, along with the draw colour and blend mode.
  SDL_Texture* target = SDL_GetRenderTarget(renderer_);
  if (SDL_SetRenderTarget(renderer_, e.texture) != 0) {
    SDL_DestroyTexture(e.texture);
    return nullptr;
  }
  Uint8 r, g, b, alpha;
  SDL_BlendMode drawMode, mode;
  SDL_GetRenderDrawColor(renderer_, &r, &g, &b, &alpha);
  SDL_GetRenderDrawBlendMode(renderer_, &drawMode);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_RenderClear(renderer_);
  SDL_GetTextureBlendMode(c.texture, &mode);
  SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_NONE);
  // The stored copy stays untinted; Execute tints it when drawing. These mods needn't be restored
  // because Execute sets both before each draw, but it doesn't set the blend mode, so that one is
  // put back.
  SDL_SetTextureColorMod(c.texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(c.texture, 255);
  const SDL_FRect dst{static_cast<float>(e.ox), static_cast<float>(e.oy), c.w, c.h};
  const SDL_FPoint center{c.cx, c.cy};
  SDL_RenderCopyExF(renderer_, c.texture, nullptr, &dst, c.angle, &center, static_cast<SDL_RendererFlip>(c.flip));
  SDL_SetTextureBlendMode(c.texture, mode);
  SDL_SetRenderTarget(renderer_, target);
  SDL_SetRenderDrawColor(renderer_, r, g, b, alpha);
  SDL_SetRenderDrawBlendMode(renderer_, drawMode);
  SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
  e.lastUsed = Time::frameCount;
  ++rotationsMade_;
  rotatedBytes_ += 4ll * e.width * e.height;
  // The new picture is already counted but not yet in the map, so it can't evict itself, and one
  // larger than the whole budget is still kept. At 1024 x 1024 a picture takes 4 MiB: two fill the
  // 8 MiB exactly and stay, a third pushes out the oldest.
  while (rotatedBytes_ > kRotatedBytes && !rotated_.empty()) {
    const auto oldest = std::min_element(rotated_.begin(), rotated_.end(), [](const auto& x, const auto& y) {
      return x.second.lastUsed < y.second.lastUsed;
    });
    DropRotated(oldest->first);
  }
  // The pointer survives later insertions but not the entry's removal, which the next call may
  // cause. Execute uses it within the same iteration.
  return &rotated_.emplace(key, e).first->second;
}

// Keeps the order of the commands, since later quads cover earlier ones. The clip rectangle is
// left switched off at the end.
void UiRenderer::Execute(const std::vector<Command>& commands, const Region* region) {
  for (const Command& c : commands) {
    SDL_Rect clip{0, 0, 0, 0};
    bool clipOn = c.clipped;
    if (c.clipped) clip = {c.clipX, c.clipY, c.clipW, c.clipH};
    if (region) {
      // Right and bottom edges are exclusive, so a quad that merely touches the region is skipped.
      if (c.right <= region->x || c.left >= region->x + region->w || c.bottom <= region->y ||
          c.top >= region->y + region->h)
        continue;
      const SDL_Rect area{region->x, region->y, region->w, region->h};
      if (clipOn) {
        SDL_Rect both;
        // The quad's own clip and the region don't meet, so nothing of it can show here.
        if (!SDL_IntersectRect(&clip, &area, &both)) continue;
        clip = both;
      } else {
        clip = area;
        clipOn = true;
      }
    }
    const bool turned = c.angle != 0 || c.flip != SDL_FLIP_NONE;
    // Made before the clip is set: drawing into its own texture resets the clip.
    const RotatedEntry* rotated = turned && cacheRotations ? Rotated(c) : nullptr;
    SDL_Texture* texture = rotated ? rotated->texture : c.texture;
    SDL_RenderSetClipRect(renderer_, clipOn ? &clip : nullptr);
    // Set before every draw because several widgets may share one texture, which would still carry
    // the previous one's tint.
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
    const SDL_FRect dst{c.x, c.y, c.w, c.h};
    if (!turned) {
      SDL_RenderCopyF(renderer_, c.texture, nullptr, &dst);
    } else if (rotated) {
      // Where SDL puts a turned picture: from the whole pixel its quad starts in.
      const SDL_Rect at{static_cast<int>(c.x) - rotated->ox, static_cast<int>(c.y) - rotated->oy, rotated->width,
                        rotated->height};
      // Drawn at the texture's own size and at whole pixels, so the turned pixels are copied
      // without being scaled again.
      SDL_RenderCopy(renderer_, texture, nullptr, &at);
    } else {
      // Reached when turned pictures aren't kept, or when Rotated couldn't make one: SDL then
      // turns the picture during the draw.
      const SDL_FPoint center{c.cx, c.cy};
      SDL_RenderCopyExF(renderer_, c.texture, nullptr, &dst, c.angle, &center, static_cast<SDL_RendererFlip>(c.flip));
    }
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
}

// Pairs commands by widget key and compares hashes. Unchanged pairs add nothing, and what remains
// unmatched in the old list has gone from the screen.
std::vector<UiRenderer::Region> UiRenderer::Changes(const std::vector<Command>& before,
                                                    const std::vector<Command>& now) {
  std::vector<Region> regions;
  auto add = [&](const Command& c) {
    if (c.right > c.left && c.bottom > c.top) regions.push_back({c.left, c.top, c.right - c.left, c.bottom - c.top});
  };
  std::unordered_map<std::uint64_t, const Command*> old;
  old.reserve(before.size());
  for (const Command& c : before) old.emplace(c.key, &c);
  for (const Command& c : now) {
    const auto it = old.find(c.key);
    if (it == old.end()) {
      add(c);
      continue;
    }
    if (it->second->hash != c.hash) {
      // Both places are needed: the old one to uncover what was behind the quad, the new one to
      // show it.
      add(*it->second);
      add(c);
    }
    // Taking matched commands out leaves exactly the vanished ones for the loop below.
    old.erase(it);
  }
  for (const auto& [key, c] : old) add(*c);
  // Overlapping or touching areas become one, so nothing is drawn twice.
  for (bool merged = true; merged;) {
    // A merged area is larger and may now reach one already passed over, so the search restarts
    // after each merge. It ends because every merge removes a region.
    merged = false;
    for (std::size_t i = 0; i < regions.size() && !merged; ++i) {
      for (std::size_t j = i + 1; j < regions.size(); ++j) {
        Region& a = regions[i];
        const Region& b = regions[j];
        // The strict comparison lets touching areas through: {0, 0, 10, 10} and {10, 0, 5, 10}
        // become {0, 0, 15, 10}. The joint box may include unchanged pixels, which is fine since
        // Execute redraws everything inside it.
        if (a.x > b.x + b.w || b.x > a.x + a.w || a.y > b.y + b.h || b.y > a.y + a.h) continue;
        const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
        a = {x, y, std::max(a.x + a.w, b.x + b.w) - x, std::max(a.y + a.h, b.y + b.h) - y};
        regions.erase(regions.begin() + static_cast<std::ptrdiff_t>(j));
        merged = true;
        break;
      }
    }
  }
  return regions;
}

// On failure the command is left untouched, and its null texture makes Record skip it.
bool UiRenderer::Quad(SDL_Texture* texture, const Node& node, Rect rect, Color color, float alpha, Command& c) {
  if (!texture) texture = white_;
  if (!texture) return false;
  const float k = UiCanvas::Scale();
  const Vec2 s = node.WorldScale();
  const float sx = s.x * k, sy = s.y * k;
  if (sx == 0 || sy == 0) return false;
  const Vec2 origin = UiCanvas::UiToWindow(node.WorldPosition());
  int flip = SDL_FLIP_NONE;
  float left = rect.x * sx, right = rect.xMax() * sx;
  float bottom = rect.y * sy, top = rect.yMax() * sy;
  // A negative scale puts the edges the wrong way round. With x -10, width 30 and sx -2, left is
  // 20 and right -40; swapping gives -40 to 20, a width of 60, and the flip mirrors the picture to
  // match.
  if (sx < 0) {
    std::swap(left, right);
    flip |= SDL_FLIP_HORIZONTAL;
  }
  if (sy < 0) {
    std::swap(bottom, top);
    flip |= SDL_FLIP_VERTICAL;
  }
  c.texture = texture;
  c.x = origin.x + left, c.y = origin.y - top, c.w = right - left, c.h = top - bottom;
  // The node's origin is the centre of rotation, measured from the quad's top left corner; it may
  // lie outside the quad.
  c.cx = origin.x - c.x, c.cy = origin.y - c.y;
  // The sign turns because SDL counts degrees clockwise. A rotation of 10.04 becomes -160.64
  // steps, rounded to -161, so -10.0625 degrees; one of 0.03 rounds to zero and is drawn by the
  // cheaper unturned path.
  c.angle = std::round(-node.WorldRotation() * kAngleSteps) / kAngleSteps;
  c.flip = flip;
  // Opacity comes from the alpha argument alone; color.a is not read here.
  c.r = Byte(color.r), c.g = Byte(color.g), c.b = Byte(color.b), c.a = Byte(alpha);
  return true;
}

bool UiRenderer::SizeChanging(std::uint64_t id, int width, int height) {
  auto [it, added] = sizes_.try_emplace(id);
  SizeEntry& e = it->second;
  e.lastUsed = Time::frameCount;
  // A widget seen for the first time doesn't count as changing, so its artwork is made at the
  // exact size straight away.
  if (!added && (e.width != width || e.height != height)) e.changed = Time::frameCount;
  e.width = width;
  e.height = height;
  return Time::frameCount - e.changed < kSettleFrames;
}

void UiRenderer::RecordSprite(const Sprite& s, float alpha, Command& c, std::uint64_t& contents) {
  SDL_Texture* tex = nullptr;
  // Without a sprite name tex stays null and Quad draws a plain coloured rectangle. A name that
  // can't be resolved returns early instead and draws nothing.
  if (!s.spriteName.empty()) {
    const Vec2 px = PixelSize(s);
    // The small subtraction absorbs float noise: 64.005 pixels asks for 64, not 65.
    const int w = static_cast<int>(std::ceil(px.x - 0.01f)), h = static_cast<int>(std::ceil(px.y - 0.01f));
    SpriteEntry& e = sprites_[s.id()];
    e.lastUsed = Time::frameCount;
    if (e.texture && e.generation == spriteGeneration_ && e.width == w && e.height == h && e.name == s.spriteName &&
        e.atlas == s.atlas) {
      *e.useStamp = Time::frameCount;
      // The size history is stamped here because SizeChanging isn't called on this path. Otherwise
      // ReleaseUnused would drop it, and the sprite's next resize would count as a first sighting.
      sizes_[s.id()].lastUsed = Time::frameCount;
    } else {
      // Cleared before the look-up, so that a failure or a rounded size leaves no entry that could
      // match next time.
      e.texture = nullptr;
      const std::string path = SpriteCache::Resolve(s.atlas, s.spriteName);
      if (path.empty()) return;
      const bool rounded = SizeChanging(s.id(), w, h);
      long* stamp = nullptr;
      SDL_Texture* found = SpriteCache::Texture(renderer_, path, w, h, rounded, stamp);
      if (!found) return;
      std::uint64_t name = 0;
      AddText(name, path);
      Hash source;
      // Hashes the size the artwork was made for, so resizing within one rounded step keeps the
      // same contents.
      source.Add(name), source.Add(rounded ? SpriteCache::QuantizedSize(w) : w);
      source.Add(rounded ? SpriteCache::QuantizedSize(h) : h);
      e.contents = source.value();
      // While the size changes every frame looks again, to settle at the exact size.
      if (!rounded) {
        e.texture = found, e.useStamp = stamp, e.generation = spriteGeneration_;
        e.atlas = s.atlas, e.name = s.spriteName, e.width = w, e.height = h;
      }
      tex = found;
    }
    if (e.texture) tex = e.texture;
    contents = e.contents;
  }
  Quad(tex, s.node(), s.LocalRect(), s.color, alpha, c);
}

void UiRenderer::RecordLabel(Label& l, float alpha, Command& c, std::uint64_t& contents) {
  const std::string& shown = l.DisplayedText();
  if (shown.empty()) return;
  // Window pixels per label unit, taken from the vertical scale: font size 24 at k 1.5 is rendered
  // at 36 pixels.
  const float k = UiCanvas::Scale() * std::fabs(l.node().WorldScale().y);
  const int pixels = std::max(1, static_cast<int>(std::lround(l.fontSize * k)));
  LabelEntry& e = labels_[l.id()];
  e.lastUsed = Time::frameCount;
  // Colour, alpha and position aren't among these conditions, as they don't affect the rendered
  // text. A failed render leaves the texture null, so the next recording tries again.
  if (!e.texture || e.text != shown || e.pixels != pixels || e.alignment != l.alignment ||
      e.font != FontCache::generation()) {
    if (e.texture) SDL_DestroyTexture(e.texture);
    e.texture = nullptr;
    e.text = shown;
    e.pixels = pixels;
    e.font = FontCache::generation();
    e.alignment = l.alignment;
    if (SDL_Surface* surface = FontCache::RenderText(shown, pixels, l.alignment)) {
      e.texture = SDL_CreateTextureFromSurface(renderer_, surface);
      e.width = surface->w;
      e.height = surface->h;
      SDL_FreeSurface(surface);
      if (e.texture) SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
      ++labelRenders_;
      std::uint64_t text = 0;
      AddText(text, e.text);
      Hash h;
      h.Add(text), h.Add(e.pixels), h.Add(e.font), h.Add(e.alignment);
      e.contents = h.value();
    }
  }
  // The check on k also guards the divisions below.
  if (!e.texture || k <= 0) return;
  contents = e.contents;
  // The text's size in the label's own units, shrunk to fit the rectangle when it has one.
  float tw = e.width / k, th = e.height / k;
  const Rect r = l.LocalRect();
  if (!l.autoSize && r.width > 0 && r.height > 0) {
    // One factor serves both axes and never enlarges. A text of 180 x 36 pixels at k 1.5 measures
    // 120 x 24 units; in a rectangle 100 wide fit is 0.833, giving 100 x 20.
    const float fit = std::min({1.f, r.width / tw, r.height / th});
    tw *= fit;
    th *= fit;
  }
  float x = r.x;
  if (l.alignment == TextAlignment::Center) x = r.x + (r.width - tw) / 2;
  if (l.alignment == TextAlignment::Right) x = r.xMax() - tw;
  // Centred vertically whatever the alignment: height 20 in a rectangle from -20 to 20 starts at
  // -10.
  const float y = r.y + (r.height - th) / 2;
  Quad(e.texture, l.node(), {x, y, tw, th}, l.color, alpha, c);
}

// An image path takes precedence over the widget's own pixels. With neither, tex stays null and
// the widget becomes a plain coloured rectangle.
void UiRenderer::RecordTexture(const TextureWidget& t, float alpha, Command& c, std::uint64_t& contents) {
  SDL_Texture* tex = nullptr;
  if (!t.imagePath().empty()) {
    const Vec2 px = PixelSize(t);
    tex = SpriteCache::Texture(renderer_, t.imagePath(), static_cast<int>(std::ceil(px.x)),
                               static_cast<int>(std::ceil(px.y)));
    if (!tex) return;
    // Relies on contents arriving as zero from Record, since the path is folded into it.
    AddText(contents, t.imagePath());
    Hash h;
    h.Add(contents), h.Add(px);
    contents = h.value();
  } else if (t.textureWidth() > 0 && t.textureHeight() > 0) {
    TextureEntry& e = textures_[t.id()];
    e.lastUsed = Time::frameCount;
    if (!e.texture || e.width != t.textureWidth() || e.height != t.textureHeight()) {
      if (e.texture) SDL_DestroyTexture(e.texture);
      e.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, t.textureWidth(),
                                    t.textureHeight());
      if (e.texture) {
        SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
      }
      e.width = t.textureWidth();
      e.height = t.textureHeight();
      // A new texture has no pixels yet; this marker differs from the widget's version and so
      // forces the upload below.
      e.version = ~0ull;
    }
    if (!e.texture) return;
    if (e.version != t.version()) {
      // The row length is width * 4, so the pixels must be tightly packed with four bytes each.
      SDL_UpdateTexture(e.texture, nullptr, t.pixels().data(), t.textureWidth() * 4);
      e.version = t.version();
    }
    tex = e.texture;
    // Texture widgets' pixels are their own: two of them may both be at version 1.
    Hash h;
    h.Add(t.id()), h.Add(t.version());
    contents = h.value();
  }
  Quad(tex, t.node(), t.LocalRect(), t.color, alpha, c);
}

}  // namespace engine
