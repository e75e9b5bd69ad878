#pragma once
// Dear ImGui on the SDL renderer: the context and font, the frame's input taken from Input (so
// injected input reaches the GUI too), and drawing of the frame's draw lists. Engine-internal;
// main thread. One backend exists at a time; Gui's calls go to it.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/ui/rect.h"

struct SDL_Renderer;
struct SDL_Texture;
struct ImFont;

namespace engine {

// Closes windows and scroll views that Gui calls left open (defined with Gui).
void CloseOpenGuiScopes();

class GuiBackend {
 public:
  explicit GuiBackend(SDL_Renderer* renderer);
  ~GuiBackend();
  GuiBackend(const GuiBackend&) = delete;
  GuiBackend& operator=(const GuiBackend&) = delete;

  static GuiBackend* Current();

  void NewFrame();
  void EndFrame();
  // Draws the last finished frame's lists (may be called again to redraw the same frame).
  void Render();
  // A hash of the last finished frame's draw lists: equal values draw the same GUI.
  std::uint64_t DrawSignature() const;
  // The last frame's GUI puts nothing on the screen (no window or overlay open).
  bool DrawsNothing() const;

  bool inFrame() const { return inFrame_; }
  ImFont* font() const { return font_; }
  float defaultFontSize() const { return 18; }
  // Texture of a GUI image, made on first use; nullptr when the image cannot be read.
  SDL_Texture* ImageTexture(std::uint64_t id);

  // Window rectangles (window pixels) drawn in this frame, for IsOver in the next.
  void NoteWindow(Rect r) { windowsThisFrame_.push_back(r); }
  bool IsOver(float x, float y) const;
  // Names for the small windows that hold positioned controls, reused frame after frame.
  int NextControlIndex() { return controlIndex_++; }

 private:
  SDL_Renderer* renderer_;
  SDL_Texture* fontTexture_ = nullptr;
  ImFont* font_ = nullptr;
  bool inFrame_ = false;
  bool haveDrawData_ = false;
  int controlIndex_ = 0;
  std::vector<Rect> windowsThisFrame_;
  std::vector<Rect> windowsLastFrame_;
  std::unordered_map<std::uint64_t, SDL_Texture*> images_;
};

}  // namespace engine
