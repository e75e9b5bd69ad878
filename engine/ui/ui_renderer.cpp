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

Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255.f)); }

// Window-pixel size of a widget: its size times the node's world scale and the canvas scale.
Vec2 PixelSize(const Widget& w) {
  const Vec2 s = w.node().WorldScale();
  const float k = UiCanvas::Scale();
  return {std::fabs(w.width * s.x * k), std::fabs(w.height * s.y * k)};
}

}  // namespace

UiRenderer::UiRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
  white_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
  if (white_) {
    const Uint32 pixel = 0xffffffffu;
    SDL_UpdateTexture(white_, nullptr, &pixel, 4);
    SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
  }
}

UiRenderer::~UiRenderer() {
  for (auto& [id, e] : labels_)
    if (e.texture) SDL_DestroyTexture(e.texture);
  for (auto& [id, e] : textures_)
    if (e.texture) SDL_DestroyTexture(e.texture);
  if (white_) SDL_DestroyTexture(white_);
}

void UiRenderer::ReleaseUnused(long idleFrames) {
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
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.lastUsed < limit) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

void UiRenderer::Draw(const std::vector<UiDrawItem>& items) {
  clipOn_ = false;
  SDL_RenderSetClipRect(renderer_, nullptr);
  for (const UiDrawItem& item : items) {
    SetClip(item);
    Widget* w = item.widget;
    switch (w->Kind()) {
      case WidgetKind::Sprite:
        DrawSprite(static_cast<const Sprite&>(*w), item.alpha);
        break;
      case WidgetKind::Label:
        DrawLabel(static_cast<Label&>(*w), item.alpha);
        break;
      case WidgetKind::Texture:
        DrawTexture(static_cast<const TextureWidget&>(*w), item.alpha);
        break;
      case WidgetKind::Frame:
        break;
    }
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
}

namespace {

// FNV-1a over the bytes of plain values and texts.
class Hash {
 public:
  template <typename T>
  void Add(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    Bytes(&value, sizeof value);
  }
  void Add(const std::string& text) {
    Add(text.size());
    Bytes(text.data(), text.size());
  }
  std::uint64_t value() const { return h_; }

 private:
  void Bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) h_ = (h_ ^ p[i]) * 1099511628211ull;
  }
  std::uint64_t h_ = 14695981039346656037ull;
};

}  // namespace

std::uint64_t UiRenderer::Signature(const std::vector<UiDrawItem>& items) const {
  Hash h;
  h.Add(UiCanvas::Scale());
  h.Add(UiCanvas::UiToWindow({0, 0}));
  for (const UiDrawItem& item : items) {
    const Widget& w = *item.widget;
    const Node& n = w.node();
    h.Add(w.id());
    h.Add(item.alpha);
    h.Add(item.clipped);
    if (item.clipped) h.Add(item.clip);
    h.Add(n.WorldPosition());
    h.Add(n.WorldScale());
    h.Add(n.WorldRotation());
    h.Add(w.LocalRect());
    h.Add(w.color);
    switch (w.Kind()) {
      case WidgetKind::Sprite: {
        const auto& sprite = static_cast<const Sprite&>(w);
        h.Add(sprite.atlas);
        h.Add(sprite.spriteName);
        break;
      }
      case WidgetKind::Label: {
        const auto& label = static_cast<const Label&>(w);
        h.Add(label.text);
        h.Add(label.fontSize);
        h.Add(label.alignment);
        h.Add(label.autoSize);
        break;
      }
      case WidgetKind::Texture: {
        const auto& texture = static_cast<const TextureWidget&>(w);
        h.Add(texture.imagePath());
        h.Add(texture.version());
        h.Add(texture.textureWidth());
        h.Add(texture.textureHeight());
        break;
      }
      case WidgetKind::Frame:
        break;
    }
  }
  return h.value();
}

bool UiRenderer::Settling() const {
  for (const auto& [id, e] : sizes_)
    if (Time::frameCount - e.changed <= kSettleFrames) return true;
  return false;
}

void UiRenderer::SetClip(const UiDrawItem& item) {
  if (!item.clipped) {
    if (clipOn_) SDL_RenderSetClipRect(renderer_, nullptr);
    clipOn_ = false;
    return;
  }
  if (clipOn_ && clip_ == item.clip) return;
  clipOn_ = true;
  clip_ = item.clip;
  const Vec2 tl = UiCanvas::UiToWindow({item.clip.x, item.clip.yMax()});
  const Vec2 br = UiCanvas::UiToWindow({item.clip.xMax(), item.clip.y});
  SDL_Rect r{static_cast<int>(std::floor(tl.x)), static_cast<int>(std::floor(tl.y)),
             std::max(0, static_cast<int>(std::ceil(br.x - tl.x))),
             std::max(0, static_cast<int>(std::ceil(br.y - tl.y)))};
  if (r.w == 0 || r.h == 0) r = {-10, -10, 1, 1};  // nothing visible
  SDL_RenderSetClipRect(renderer_, &r);
}

void UiRenderer::Quad(SDL_Texture* texture, const Node& node, Rect rect, Color color, float alpha) {
  if (!texture) texture = white_;
  if (!texture) return;
  const float k = UiCanvas::Scale();
  const Vec2 s = node.WorldScale();
  const float sx = s.x * k, sy = s.y * k;
  if (sx == 0 || sy == 0) return;
  const Vec2 origin = UiCanvas::UiToWindow(node.WorldPosition());
  int flip = SDL_FLIP_NONE;
  float left = rect.x * sx, right = rect.xMax() * sx;
  float bottom = rect.y * sy, top = rect.yMax() * sy;
  if (sx < 0) {
    std::swap(left, right);
    flip |= SDL_FLIP_HORIZONTAL;
  }
  if (sy < 0) {
    std::swap(bottom, top);
    flip |= SDL_FLIP_VERTICAL;
  }
  SDL_FRect dst{origin.x + left, origin.y - top, right - left, top - bottom};
  SDL_FPoint center{origin.x - dst.x, origin.y - dst.y};
  SDL_SetTextureColorMod(texture, Byte(color.r), Byte(color.g), Byte(color.b));
  SDL_SetTextureAlphaMod(texture, Byte(alpha));
  const float angle = -node.WorldRotation();
  if (angle == 0 && flip == SDL_FLIP_NONE) {
    SDL_RenderCopyF(renderer_, texture, nullptr, &dst);
  } else {
    SDL_RenderCopyExF(renderer_, texture, nullptr, &dst, angle, &center, static_cast<SDL_RendererFlip>(flip));
  }
}

bool UiRenderer::SizeChanging(std::uint64_t id, int width, int height) {
  auto [it, added] = sizes_.try_emplace(id);
  SizeEntry& e = it->second;
  e.lastUsed = Time::frameCount;
  if (!added && (e.width != width || e.height != height)) e.changed = Time::frameCount;
  e.width = width;
  e.height = height;
  return Time::frameCount - e.changed < kSettleFrames;
}

void UiRenderer::DrawSprite(const Sprite& s, float alpha) {
  SDL_Texture* tex = nullptr;
  if (!s.spriteName.empty()) {
    const std::string path = SpriteCache::Resolve(s.atlas, s.spriteName);
    if (path.empty()) return;
    const Vec2 px = PixelSize(s);
    const int w = static_cast<int>(std::ceil(px.x - 0.01f)), h = static_cast<int>(std::ceil(px.y - 0.01f));
    tex = SpriteCache::Texture(renderer_, path, w, h, SizeChanging(s.id(), w, h));
    if (!tex) return;
  }
  Quad(tex, s.node(), s.LocalRect(), s.color, alpha);
}

void UiRenderer::DrawLabel(Label& l, float alpha) {
  if (l.text.empty()) return;
  const float k = UiCanvas::Scale() * std::fabs(l.node().WorldScale().y);
  const int pixels = std::max(1, static_cast<int>(std::lround(l.fontSize * k)));
  LabelEntry& e = labels_[l.id()];
  e.lastUsed = Time::frameCount;
  if (!e.texture || e.text != l.text || e.pixels != pixels || e.alignment != l.alignment ||
      e.font != FontCache::generation()) {
    if (e.texture) SDL_DestroyTexture(e.texture);
    e.texture = nullptr;
    e.text = l.text;
    e.pixels = pixels;
    e.font = FontCache::generation();
    e.alignment = l.alignment;
    if (SDL_Surface* surface = FontCache::RenderText(l.text, pixels, l.alignment)) {
      e.texture = SDL_CreateTextureFromSurface(renderer_, surface);
      e.width = surface->w;
      e.height = surface->h;
      SDL_FreeSurface(surface);
      if (e.texture) SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
      ++labelRenders_;
    }
  }
  if (!e.texture || k <= 0) return;
  // The text's size in the label's own units, shrunk to fit the rectangle when it has one.
  float tw = e.width / k, th = e.height / k;
  const Rect r = l.LocalRect();
  if (!l.autoSize && r.width > 0 && r.height > 0) {
    const float fit = std::min({1.f, r.width / tw, r.height / th});
    tw *= fit;
    th *= fit;
  }
  float x = r.x;
  if (l.alignment == TextAlignment::Center) x = r.x + (r.width - tw) / 2;
  if (l.alignment == TextAlignment::Right) x = r.xMax() - tw;
  const float y = r.y + (r.height - th) / 2;
  Quad(e.texture, l.node(), {x, y, tw, th}, l.color, alpha);
}

void UiRenderer::DrawTexture(const TextureWidget& t, float alpha) {
  SDL_Texture* tex = nullptr;
  if (!t.imagePath().empty()) {
    const Vec2 px = PixelSize(t);
    tex = SpriteCache::Texture(renderer_, t.imagePath(), static_cast<int>(std::ceil(px.x)),
                               static_cast<int>(std::ceil(px.y)));
    if (!tex) return;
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
      e.version = ~0ull;
    }
    if (!e.texture) return;
    if (e.version != t.version()) {
      SDL_UpdateTexture(e.texture, nullptr, t.pixels().data(), t.textureWidth() * 4);
      e.version = t.version();
    }
    tex = e.texture;
  }
  Quad(tex, t.node(), t.LocalRect(), t.color, alpha);
}

}  // namespace engine
