#pragma once
// The SDL window and renderer. Headless runs use SDL's offscreen video driver and the software
// renderer, so frames can be read back without a display; otherwise the renderer follows `mode`
// (renderer_choice.h) and the software one is taken when no other opens. The choice and its
// reason are logged. Engine-internal; main thread.
#include <string>
#include <vector>

#include "engine/ui/renderer_choice.h"
#include "engine/ui/texture_widget.h"

struct SDL_Window;
struct SDL_Renderer;

namespace engine {

class RenderWindow {
 public:
  RenderWindow() = default;
  ~RenderWindow() { Close(); }
  RenderWindow(const RenderWindow&) = delete;
  RenderWindow& operator=(const RenderWindow&) = delete;

  // False (logged) when no window can be made.
  bool Open(int width, int height, bool fullscreen, bool headless, bool vsync, RendererMode mode = RendererMode::Auto);
  void Close();
  bool isOpen() const { return renderer_ != nullptr; }
  SDL_Window* window() const { return window_; }
  SDL_Renderer* renderer() const { return renderer_; }
  unsigned windowId() const;
  // Drawable size in pixels.
  void OutputSize(int& width, int& height) const;
  void SetSize(int width, int height);

  // The pixels drawn so far in the current frame, row 0 at the top.
  bool ReadPixels(std::vector<Rgba8>& out, int& width, int& height) const;
  bool SavePng(const std::string& path) const;

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool videoStarted_ = false;
};

}  // namespace engine
