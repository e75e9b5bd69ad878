#pragma once
// Shows rectangles of an SDL "opengl" renderer's back buffer in its window without a buffer
// swap (GLX_MESA_copy_sub_buffer, offered by Mesa's drivers on X11, llvmpipe among them). After
// a swap the back buffer's contents are undefined, so a frame that changed a few areas would
// otherwise have to copy and present the whole canvas; this copies only those areas, and the
// rest of the window keeps what it showed, as the software renderer's window surface does.
#include <memory>
#include <span>

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Window;

namespace engine {

class GlSubBufferPresent {
 public:
  // Null unless `renderer` is SDL's "opengl" renderer drawing through GLX into `window` on X11
  // and the display offers the extension.
  static std::unique_ptr<GlSubBufferPresent> Create(SDL_Window* window, SDL_Renderer* renderer);

  // Flushes the renderer's queued drawing, then copies `rects` (renderer output pixels, origin
  // at the top left) of the back buffer to the window, whose output is `outputHeight` pixels tall.
  void Present(SDL_Renderer* renderer, std::span<const SDL_Rect> rects, int outputHeight) const;

 private:
  using CopySubBuffer = void (*)(void* display, unsigned long drawable, int x, int y, int width, int height);
  GlSubBufferPresent(void* display, unsigned long drawable, CopySubBuffer copy)
      : display_(display), drawable_(drawable), copy_(copy) {}

  void* display_;
  unsigned long drawable_;
  CopySubBuffer copy_;
};

}  // namespace engine
