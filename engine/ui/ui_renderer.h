#pragma once
// Draws the widgets of the UI tree with an SDL renderer, in window pixels at the canvas scale.
// Keeps the textures of labels and texture widgets, and drops those not drawn for a while.
// Engine-internal; main thread.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ui/label.h"
#include "engine/ui/ui_tree.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class Node;
class Sprite;
class TextureWidget;

class UiRenderer {
 public:
  explicit UiRenderer(SDL_Renderer* renderer);
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  void Draw(const std::vector<UiDrawItem>& items);
  // A hash of everything Draw would put on the screen for `items` (positions, sizes, colours,
  // artwork, texts, texture contents, clips): equal signatures draw equal frames.
  std::uint64_t Signature(const std::vector<UiDrawItem>& items) const;
  // Some artwork is waiting to be rasterised again at its settled size: keep drawing.
  bool Settling() const;
  // Textures of labels and texture widgets not drawn for `idleFrames` frames go.
  void ReleaseUnused(long idleFrames);
  long labelRenders() const { return labelRenders_; }

 private:
  struct LabelEntry {
    SDL_Texture* texture = nullptr;
    std::string text;
    int pixels = 0;
    int font = -1;  // FontCache::generation() when rendered
    TextAlignment alignment = TextAlignment::Center;
    int width = 0, height = 0;
    long lastUsed = 0;
  };
  struct TextureEntry {
    SDL_Texture* texture = nullptr;
    std::uint64_t version = ~0ull;
    int width = 0, height = 0;
    long lastUsed = 0;
  };

  struct SizeEntry {
    int width = 0, height = 0;
    long changed = -1000000;
    long lastUsed = 0;
  };

  void DrawSprite(const Sprite& s, float alpha);
  // Whether the widget's drawn size changed lately (then its artwork is taken at rounded sizes).
  bool SizeChanging(std::uint64_t id, int width, int height);
  void DrawLabel(Label& l, float alpha);
  void DrawTexture(const TextureWidget& t, float alpha);
  // Draws `texture` (nullptr: a plain rectangle) over `rect` of `node`'s space.
  void Quad(SDL_Texture* texture, const Node& node, Rect rect, Color color, float alpha);
  void SetClip(const UiDrawItem& item);

  SDL_Renderer* renderer_;
  SDL_Texture* white_ = nullptr;
  std::unordered_map<std::uint64_t, LabelEntry> labels_;
  std::unordered_map<std::uint64_t, TextureEntry> textures_;
  std::unordered_map<std::uint64_t, SizeEntry> sizes_;
  long labelRenders_ = 0;
  bool clipOn_ = false;
  Rect clip_;
};

}  // namespace engine
