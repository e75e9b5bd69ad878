#include "support/x_window_pixels.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>

namespace testing_support {
namespace {

// The engine's window (a probe of GL may have come and gone before it).
SDL_Window* ShownWindow() {
  for (Uint32 id = 1; id < 64; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id); w && (SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN)) return w;
  return nullptr;
}

}  // namespace

long ShownPixelsDiffering(const std::vector<engine::Rgba8>& expected, int width, int height) {
  SDL_Window* window = ShownWindow();
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!window || !SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return -1;
  // Everything sent before is drawn once the server has answered.
  XSync(wm.info.x11.display, False);
  XImage* image =
      XGetImage(wm.info.x11.display, wm.info.x11.window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (!image) return -1;
  long differing = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const engine::Rgba8& e = expected[size_t(y) * size_t(width) + size_t(x)];
      differing += (XGetPixel(image, x, y) & 0xffffff) != ((unsigned long)e.r << 16 | (unsigned long)e.g << 8 | e.b);
    }
  XDestroyImage(image);
  return differing;
}

}  // namespace testing_support
