/*
 * Opens the SDL window and its renderer, and reads finished frames back as pixels or a PNG. Open
 * sets the hints, starts video, creates the window and then picks a renderer, falling back to the
 * software one. Where window or renderer creation fails it calls Close, which copes with a
 * half-built state. The hints come first because SDL consults them while it starts video and
 * creates the renderer.
 */
#include "engine/ui/render_window.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "engine/core/log.h"

namespace engine {
namespace {

// The GL_RENDERER string that a GL window would get, read from a context on a hidden window of
// its own, or empty. Mesa's libraries stay mapped once loaded (tens of MB), which is why a
// machine without a GPU device is not probed at all.
std::string ProbeGlRenderer() {
  // One hidden pixel is enough, as the window exists just to carry a context.
  SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!probe) return {};
  std::string name;
  if (SDL_GLContext context = SDL_GL_CreateContext(probe)) {
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kGlRenderer = 0x1F01;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    // The string belongs to GL, so it is copied before the context is deleted.
    if (const unsigned char* text = getString ? getString(kGlRenderer) : nullptr)
      name = reinterpret_cast<const char*>(text);
    SDL_GL_DeleteContext(context);
  }
  SDL_DestroyWindow(probe);
  return name;
}

// SDL_CreateRenderer takes a driver index, not a name, hence the search. When nothing matches, the
// SDL error is set so that the caller's log message has a reason to show.
SDL_Renderer* CreateRendererNamed(SDL_Window* window, const char* name, Uint32 flags) {
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info{};
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, name) == 0)
      return SDL_CreateRenderer(window, i, flags);
  }
  SDL_SetError("SDL has no %s renderer", name);
  return nullptr;
}

}  // namespace

bool RenderWindow::Open(int width, int height, bool fullscreen, bool headless, bool vsync, RendererMode mode) {
  if (headless) {
    // Override priority makes these two win over environment variables such as SDL_VIDEODRIVER.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_OVERRIDE);
  }
  // A software renderer's frame goes straight to the window; otherwise SDL would show it through
  // a hidden OpenGL renderer, which under a GL software rasteriser costs more than the drawing.
  // Accelerated renderers do not use the window's framebuffer, so they are not affected.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Log::Error(std::string("No video: ") + SDL_GetError());
    return false;
  }
  // Set once the subsystem has started, so that Close quits it exactly when there is something to
  // quit.
  videoStarted_ = true;
  Uint32 flags = SDL_WINDOW_RESIZABLE | (headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  if (fullscreen && !headless) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("Twin Deck", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!window_) {
    Log::Error(std::string("The window could not be created: ") + SDL_GetError());
    Close();
    return false;
  }
  // Holds for headless runs, which skip all the branches below and reach the software fallback.
  RendererChoice choice{true, "headless"};
  const char* hint = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  // Headless runs are excluded because they have set this hint themselves.
  if (!headless && mode == RendererMode::Auto && hint && *hint) {
    // SDL's own variable is an explicit choice as well: it is not second-guessed.
    renderer_ = SDL_CreateRenderer(window_, -1, vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    choice = {false, std::string("SDL_RENDER_DRIVER=") + hint};
  } else if (!headless && mode != RendererMode::Software) {
    const Uint32 accelerated = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    // The device check runs for Auto alone, and the probe is passed as a function so that
    // ChooseRenderer can decide without loading GL.
    choice = ChooseRenderer(mode, mode == RendererMode::Auto && HasGpuDeviceNode(), ProbeGlRenderer);
    if (!choice.software) {
      // Index -1 lets SDL take the first driver that supports the flags, while an explicit OpenGl
      // request must not end up on another accelerated driver.
      renderer_ = mode == RendererMode::OpenGl ? CreateRendererNamed(window_, "opengl", accelerated)
                                               : SDL_CreateRenderer(window_, -1, accelerated);
      // The error is read here, before the software attempt below can replace it.
      if (!renderer_) choice = {true, std::string("no accelerated renderer (") + SDL_GetError() + ")"};
    }
  } else if (!headless) {
    choice = ChooseRenderer(mode, false, ProbeGlRenderer);
  }
  // Shared by headless runs, a software choice and any failed attempt above. vsync is not passed
  // on here.
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    Log::Error(std::string("No renderer: ") + SDL_GetError());
    Close();
    return false;
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  // SDL2 starts with text input on where there is no on-screen keyboard, so it is switched off
  // until something asks for it.
  SDL_StopTextInput();
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  Log::Info(std::string("Window ") + std::to_string(width) + "x" + std::to_string(height) + " on " +
            SDL_GetCurrentVideoDriver() + ", renderer " + info.name + ": " + choice.reason);
  return true;
}

// The renderer goes before the window it draws into, and the video subsystem last. Clearing the
// members makes a second call harmless, which matters because the destructor calls this again.
void RenderWindow::Close() {
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  renderer_ = nullptr;
  window_ = nullptr;
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoStarted_ = false;
}

unsigned RenderWindow::windowId() const { return window_ ? SDL_GetWindowID(window_) : 0; }

void RenderWindow::OutputSize(int& width, int& height) const {
  // Zeroed first, so callers see 0 x 0 when there is no renderer; ReadPixels relies on that to
  // give up.
  width = height = 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &width, &height);
}

void RenderWindow::SetSize(int width, int height) {
  if (window_) SDL_SetWindowSize(window_, width, height);
}

bool RenderWindow::ReadPixels(std::vector<Rgba8>& out, int& width, int& height) const {
  OutputSize(width, height);
  if (width <= 0 || height <= 0) return false;
  out.assign(static_cast<std::size_t>(width) * height, Rgba8{});
  // The last argument is the row length in bytes: 1920 pixels of 4 bytes make 7680. RGBA32 means
  // the bytes lie in the order R, G, B, A on any machine, matching `out`.
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out.data(), width * 4) != 0) {
    Log::Error(std::string("The frame could not be read: ") + SDL_GetError());
    return false;
  }
  return true;
}

bool RenderWindow::SavePng(const std::string& path) const {
  std::vector<Rgba8> pixels;
  int w = 0, h = 0;
  if (!ReadPixels(pixels, w, h)) return false;
  // The surface borrows the vector's memory instead of copying it, so `pixels` must outlive it;
  // freeing the surface leaves the pixels alone.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  SDL_FreeSurface(s);
  if (!ok) Log::Error("The screenshot could not be written to " + path + ": " + IMG_GetError());
  return ok;
}

}  // namespace engine
