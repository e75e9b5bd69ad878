/*
 * Tests once, at creation, whether parts of the back buffer can be shown on their own, and keeps
 * what the later copies need. Create is a chain of checks that each end in null, so callers need
 * another way to present. Present then uses the stored display, drawable and copy function without
 * testing them again, so the object must not be used after its window is destroyed.
 */
#include "engine/ui/gl_sub_buffer_present.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstring>
#include <string_view>

namespace engine {
namespace {

using QueryExtensions = const char* (*)(void* display, int screen);
using CurrentDrawable = unsigned long (*)();

// Compares whole space-separated words, because a substring search would also accept a longer
// extension name that contains `name`. A null list counts as empty and gives false.
bool HasExtension(const char* list, std::string_view name) {
  for (std::string_view rest = list ? list : ""; !rest.empty();) {
    const size_t end = rest.find(' ');
    if (rest.substr(0, end) == name) return true;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace

std::unique_ptr<GlSubBufferPresent> GlSubBufferPresent::Create(SDL_Window* window, SDL_Renderer* renderer) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_RendererInfo info{};
  if (!window || !renderer || SDL_GetRendererInfo(renderer, &info) != 0 || std::strcmp(info.name, "opengl") != 0)
    return nullptr;
  SDL_SysWMinfo wm;
  // SDL reads this version to know the struct's layout, so it must be filled in before the query.
  SDL_VERSION(&wm.version);
  if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return nullptr;
  // The renderer's context is current once it has drawn; its drawable must be this window (an
  // EGL context on X11 has none).
  SDL_RenderFlush(renderer);
  const auto query = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
  const auto drawable = reinterpret_cast<CurrentDrawable>(SDL_GL_GetProcAddress("glXGetCurrentDrawable"));
  const auto copy = reinterpret_cast<CopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
  if (!query || !drawable || !copy || drawable() != wm.info.x11.window) return nullptr;
  if (!HasExtension(query(wm.info.x11.display, DefaultScreen(wm.info.x11.display)), "GLX_MESA_copy_sub_buffer"))
    return nullptr;
  return std::unique_ptr<GlSubBufferPresent>(new GlSubBufferPresent(wm.info.x11.display, wm.info.x11.window, copy));
#else
  (void)window, (void)renderer;
  return nullptr;
#endif
}

// With an output 600 tall, a rectangle at y 10 and 20 high is copied from row 600 - 10 - 20 = 570,
// its lower edge.
void GlSubBufferPresent::Present(SDL_Renderer* renderer, std::span<const SDL_Rect> rects, int outputHeight) const {
  SDL_RenderFlush(renderer);
  // GL counts rows from the bottom.
  for (const SDL_Rect& r : rects) copy_(display_, drawable_, r.x, outputHeight - r.y - r.h, r.w, r.h);
}

}  // namespace engine
