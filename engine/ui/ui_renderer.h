#pragma once
// Draws the widgets of the UI tree with an SDL renderer, in window pixels at the canvas scale.
// Keeps the textures of labels and texture widgets, and drops those not drawn for a while.
// Angles are drawn in steps of 1/16 degree. SDL's software renderer rotates a fresh copy of the
// whole texture for every rotated or flipped draw, so there each such picture is turned once per
// angle into a texture of its own, kept while it is drawn, and drawn unturned from then on.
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

  // One textured (or plain) quad in window pixels, as Draw puts it on the screen.
  struct Command {
    SDL_Texture* texture = nullptr;    // never null once recorded (a plain quad uses a white texel)
    float x = 0, y = 0, w = 0, h = 0;  // destination
    float cx = 0, cy = 0, angle = 0;   // rotation centre (from x, y) and degrees
    int flip = 0;
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    bool clipped = false;
    int clipX = 0, clipY = 0, clipW = 0, clipH = 0;
    std::uint64_t key = 0;                         // the widget
    std::uint64_t source = 0;                      // what the texture shows (artwork, text, version)
    std::uint64_t hash = 0;                        // everything above and the texture's contents
    int left = 0, top = 0, right = 0, bottom = 0;  // the pixels it may touch
  };
  struct Region {
    int x, y, w, h;
  };

  // A cheap hash of the widget state Record reads (positions, sizes, colours, artwork names,
  // texts, texture versions, clips): while it and Settling() stay the same, so do the commands.
  std::uint64_t Signature(const std::vector<UiDrawItem>& items) const;
  // Some artwork is waiting to be rasterised again at its settled size.
  bool Settling() const;

  // Draws every item (record, then execute everything).
  void Draw(const std::vector<UiDrawItem>& items);
  // Resolves the items into quads: rasterises artwork and texts, uploads texture pixels.
  void Record(const std::vector<UiDrawItem>& items, std::vector<Command>& out);
  // Draws the commands; with `region`, only what falls inside it (the region is clipped to).
  void Execute(const std::vector<Command>& commands, const Region* region = nullptr);
  // Where `now` differs from `before`: the areas of quads that moved, changed, came or went.
  // Empty when the two draw the same pixels.
  static std::vector<Region> Changes(const std::vector<Command>& before, const std::vector<Command>& now);
  // Textures of labels and texture widgets not drawn for `idleFrames` frames go, and so do the
  // turned pictures; -1 drops them all.
  void ReleaseUnused(long idleFrames);
  long labelRenders() const { return labelRenders_; }
  // Whether turned pictures are kept (on by default with the software renderer) and how many
  // were made so far.
  bool cacheRotations = false;
  long rotationsMade() const { return rotationsMade_; }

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

  // A sprite's texture as last recorded, reused while its artwork, size and the sprite cache's
  // generation hold: no file and texture look-ups for the artwork that stays.
  struct SpriteEntry {
    SDL_Texture* texture = nullptr;
    long* useStamp = nullptr;  // the sprite cache's
    std::string atlas, name;
    int width = 0, height = 0;
    long generation = -1;
    std::uint64_t contents = 0;
    long lastUsed = 0;
  };
  struct SizeEntry {
    int width = 0, height = 0;
    long changed = -1000000;
    long lastUsed = 0;
  };

  // `contents` receives what the texture shows.
  void RecordSprite(const Sprite& s, float alpha, Command& c, std::uint64_t& contents);
  // Whether the widget's drawn size changed lately (then its artwork is taken at rounded sizes).
  bool SizeChanging(std::uint64_t id, int width, int height);
  void RecordLabel(Label& l, float alpha, Command& c, std::uint64_t& contents);
  void RecordTexture(const TextureWidget& t, float alpha, Command& c, std::uint64_t& contents);
  // `texture` (nullptr: a plain rectangle) over `rect` of `node`'s space; false when invisible.
  bool Quad(SDL_Texture* texture, const Node& node, Rect rect, Color color, float alpha, Command& c);

  // A picture turned once: drawn unturned at the command's whole-pixel origin minus (ox, oy).
  struct RotatedEntry {
    SDL_Texture* texture = nullptr;
    int ox = 0, oy = 0, width = 0, height = 0;
    long lastUsed = 0;
  };
  struct RotatedKey {
    SDL_Texture* texture;
    std::uint64_t source;
    float w, h, cx, cy, angle;
    int flip;
    bool operator==(const RotatedKey&) const = default;
  };
  struct RotatedKeyHash {
    std::size_t operator()(const RotatedKey& k) const;
  };
  // The command's picture turned, made on first use; nullptr when no render target can be made.
  const RotatedEntry* Rotated(const Command& c);
  void DropRotated(const RotatedKey& key);

  SDL_Renderer* renderer_;
  SDL_Texture* white_ = nullptr;
  std::unordered_map<RotatedKey, RotatedEntry, RotatedKeyHash> rotated_;
  long long rotatedBytes_ = 0;
  long rotationsMade_ = 0;
  std::unordered_map<std::uint64_t, LabelEntry> labels_;
  std::unordered_map<std::uint64_t, TextureEntry> textures_;
  std::unordered_map<std::uint64_t, SizeEntry> sizes_;
  std::unordered_map<std::uint64_t, SpriteEntry> sprites_;
  long spriteGeneration_ = 0;
  long labelRenders_ = 0;
};

}  // namespace engine
