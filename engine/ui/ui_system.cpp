#include "engine/ui/ui_system.h"

#include <SDL.h>

#include "engine/core/device.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/quality_settings.h"
#include "engine/core/resources.h"
#include "engine/core/time.h"
#include "engine/gui/gui.h"
#include "engine/gui/gui_backend.h"
#include "engine/input/input.h"
#include "engine/input/key.h"
#include "engine/ui/render_window.h"
#include "engine/ui/sprite_cache.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_renderer.h"

namespace engine {
namespace {

constexpr long kSpriteIdleFrames = 600;
constexpr long kTextIdleFrames = 120;

Vec2 WindowToUi(int x, int y) { return UiCanvas::WindowToUi({static_cast<float>(x), static_cast<float>(y)}); }

}  // namespace

UiSystem::UiSystem() {
  Input::Reset();
  EngineOptions options;
  if (Engine* e = Engine::Instance()) options = e->Options();
  window_ = std::make_unique<RenderWindow>();
  // Fixed-step runs never wait for the display.
  fixedStep_ = options.fixedFrameSeconds.has_value();
  skipUnseenFrames_ = options.headless && !options.drawHeadlessFrames;
  const bool vsync = !fixedStep_ && QualitySettings::Current().vsync;
  const RendererMode mode = ParseRendererMode(options.renderer).value_or(RendererMode::Auto);
  if (window_->Open(options.windowWidth, options.windowHeight, options.fullscreen, options.headless, vsync, mode)) {
    renderer_ = std::make_unique<UiRenderer>(window_->renderer());
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(window_->renderer(), &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    if (!software_ && !options.headless) {
      subBufferPresent_ = GlSubBufferPresent::Create(window_->window(), window_->renderer());
      Log::Info(subBufferPresent_ ? "GL presents only the areas that changed (GLX_MESA_copy_sub_buffer)"
                                  : "GL presents the whole window every drawn frame (no GLX_MESA_copy_sub_buffer)");
    }
    gui_ = std::make_unique<GuiBackend>(window_->renderer());
    releaserId_ = Resources::RegisterReleaser([] { SpriteCache::ReleaseUnused(1); });
    qualityHandle_ = QualitySettings::qualityLevelChanged.Subscribe([this](int level, bool expensive) {
      if (!expensive) return;
      redrawRequested_ = true;  // textures made again may reuse the old ones' addresses
      SpriteCache::ClearTextures();
      renderer_->ReleaseUnused(-1);
      SDL_RenderSetVSync(window_->renderer(), !fixedStep_ && QualitySettings::Level(level).vsync ? 1 : 0);
    });
    textureLimitHandle_ = QualitySettings::textureLimitChanged.Subscribe([this](int) {
      SpriteCache::ClearTextures();
      renderer_->ReleaseUnused(-1);  // turned pictures of the old textures
      redrawRequested_ = true;
    });
    SyncWindowSize();
    SyncRefreshRate();
    // SDL takes text from the start; here only a text field with focus asks for it.
    Input::SetTextInput(false);
  } else {
    UiCanvas::SetWindowSize(options.windowWidth, options.windowHeight);
    Device::SetScreenSize(options.windowWidth, options.windowHeight);
  }
  if (!options.scriptPath.empty()) {
    script_ = std::make_unique<ScriptPlayer>();
    std::string error;
    if (!script_->LoadFile(options.scriptPath, error)) {
      Log::Error("The script cannot be played: " + error);
      script_.reset();
      if (Engine* e = Engine::Instance()) e->Quit(2);
    } else {
      script_->screenshot = [this](const std::string& path) { RequestScreenshot(path); };
    }
  }
}

UiSystem::~UiSystem() { Shutdown(); }

bool UiSystem::hasScreen() const { return renderer_ != nullptr; }

bool UiSystem::PlayScript(const std::string& text, std::string& error) {
  auto player = std::make_unique<ScriptPlayer>();
  if (!player->Load(text, error)) return false;
  player->screenshot = [this](const std::string& path) { RequestScreenshot(path); };
  script_ = std::move(player);
  return true;
}

void UiSystem::SyncWindowSize() {
  int w = 0, h = 0;
  window_->OutputSize(w, h);
  if (w <= 0 || h <= 0) return;
  UiCanvas::SetWindowSize(w, h);
  Device::SetScreenSize(w, h);
}

void UiSystem::SyncRefreshRate() {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_->window());
  const int hz = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
  if (Engine* e = Engine::Instance()) e->SetDisplayRefreshRate(hz);
  Log::Info("Drawn frames follow the display's refresh rate, " +
            (hz > 0 ? std::to_string(hz) + " Hz" : std::string("60 Hz (the display reports none)")));
}

void UiSystem::ResizeWindow(int width, int height) {
  if (window_ && window_->isOpen()) {
    window_->SetSize(width, height);
    SDL_PumpEvents();
    SyncWindowSize();
  }
  // The offscreen driver may keep its surface; the layout follows the asked size either way.
  UiCanvas::SetWindowSize(width, height);
  Device::SetScreenSize(width, height);
}

void UiSystem::PollEvents() {
  if (!window_ || !window_->isOpen()) return;
  Engine* engine = Engine::Instance();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        if (engine) engine->Quit(0);
        break;
      case SDL_WINDOWEVENT:
        if (e.window.windowID != window_->windowId()) break;
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            if (engine) engine->Quit(0);
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            SyncWindowSize();
            redrawRequested_ = true;
            break;
          case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            SyncRefreshRate();
            break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SHOWN:
            redrawRequested_ = true;
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (engine) engine->SetApplicationFocus(true);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            if (engine) engine->SetApplicationFocus(false);
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            if (engine) engine->SetApplicationPause(true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
            if (engine) engine->SetApplicationPause(false);
            break;
          default:
            break;
        }
        break;
      case SDL_MOUSEMOTION:
        Input::InjectPointerMove(WindowToUi(e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
        const Vec2 p = WindowToUi(e.button.x, e.button.y);
        if (e.type == SDL_MOUSEBUTTONDOWN) {
          Input::InjectPointerDown(p, button);
        } else {
          Input::InjectPointerUp(p, button);
        }
        break;
      }
      case SDL_MOUSEWHEEL:
        Input::InjectScroll(static_cast<float>(e.wheel.y));
        break;
      case SDL_TEXTINPUT:
        if (Input::TextInputOn()) Input::InjectText(e.text.text);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (e.key.repeat) break;
        const Key key = KeyFromSdlKeycode(e.key.keysym.sym);
        if (key == Key::None) break;
        if (e.type == SDL_KEYDOWN) {
          Input::InjectKeyDown(key);
        } else {
          Input::InjectKeyUp(key);
        }
        break;
      }
      default:
        break;
    }
  }
}

void UiSystem::BeginFrame() {
  PollEvents();
  if (script_) script_->Step(Time::unscaledTime);
  Input::NewFrame();
  // Hit tests need this frame's layout; without pointer events the layout before drawing does.
  const auto& events = Input::FramePointerEvents();
  if (!events.empty()) UiTree::ApplyLayout();
  pointer_.Dispatch(events, [](Vec2 ui) { return Gui::IsOver(UiCanvas::UiToWindow(ui)); });
}

void UiSystem::BeginGui() {
  if (gui_) gui_->NewFrame();
}

void UiSystem::EndGui() {
  if (gui_) gui_->EndFrame();
}

void UiSystem::DrawScene() {
  UiTree::ApplyLayout();
  UiTree::CollectDrawItems(items_);
  DrawItems();
}

void UiSystem::DrawItems() {
  SDL_Renderer* r = window_->renderer();
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderSetClipRect(r, nullptr);
  SDL_RenderClear(r);
  renderer_->Draw(items_);
  if (gui_) gui_->Render();
}

// The frame into the persistent canvas: only the areas that changed since the last frame are
// cleared and drawn again (everything after a resize, a quality change or an expose), then the
// canvas goes to the window with the GUI above it. False when nothing on screen changed.
bool UiSystem::DrawChanges(bool force) {
  SDL_Renderer* r = window_->renderer();
  const std::uint64_t gui = gui_ ? gui_->DrawSignature() : 0;
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(r, &width, &height);
  bool full = redrawRequested_ || width != canvasWidth_ || height != canvasHeight_;
  // The widgets' own state first: recording the quads costs more than looking.
  const std::uint64_t signature = renderer_->Signature(items_);
  if (!full && !force && signature == lastSignature_ && gui == lastGui_ && !renderer_->Settling()) return false;
  lastSignature_ = signature;
  redrawRequested_ = false;
  renderer_->Record(items_, commands_);
  recordedThisFrame_ = true;
  std::vector<UiRenderer::Region> regions;
  if (!full) regions = UiRenderer::Changes(lastCommands_, commands_);
  const bool guiChanged = gui != lastGui_;
  lastGui_ = gui;
  lastCommands_.swap(commands_);
  if (!full && regions.empty() && !guiChanged && !force) return false;

  if (width != canvasWidth_ || height != canvasHeight_) {
    if (canvas_) SDL_DestroyTexture(canvas_);
    // In the window surface's own format the software renderer copies the canvas to the window
    // row by row; another format costs a conversion of every pixel every frame.
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    if (software_)
      if (SDL_Surface* surface = SDL_GetWindowSurface(SDL_RenderGetWindow(r));
          surface && surface->format->BitsPerPixel == 32)
        format = surface->format->format;
    canvas_ = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!canvas_) canvas_ = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    canvasWidth_ = width, canvasHeight_ = height;
    if (canvas_) SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
  }
  long area = 0;
  for (const auto& g : regions) area += long(g.w) * g.h;
  if (area * 10 > long(width) * height * 6) full = true;  // most of it: one pass is cheaper
  const bool toCanvas = canvas_ && SDL_SetRenderTarget(r, canvas_) == 0;
  if (!toCanvas) full = true;  // no render targets: the whole frame straight to the window
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  if (full) {
    SDL_RenderSetClipRect(r, nullptr);
    SDL_RenderClear(r);
    renderer_->Execute(lastCommands_);
  } else {
    for (const auto& g : regions) {
      const SDL_Rect rect{g.x, g.y, g.w, g.h};
      SDL_RenderSetClipRect(r, &rect);
      SDL_RenderFillRect(r, &rect);
      renderer_->Execute(lastCommands_, &g);
    }
  }
  SDL_RenderSetClipRect(r, nullptr);
  // The software renderer's window keeps what it showed, and so does a GL window presented
  // without a swap: with no GUI over it, now or in the last frame, only the areas drawn again go
  // to the window and on to the screen. A screenshot reads GL's back buffer: that frame is whole.
  const bool guiShown = gui_ && !gui_->DrawsNothing();
  const bool keepsWindow = software_ || (subBufferPresent_ && !force);
  partialPresent_ = presentOnlyChanges && keepsWindow && toCanvas && !full && !guiShown && !guiShown_;
  guiShown_ = guiShown;
  presentRects_.clear();
  if (toCanvas) {
    SDL_SetRenderTarget(r, nullptr);
    if (partialPresent_) {
      const SDL_Rect window{0, 0, width, height};
      for (const auto& g : regions) {
        const SDL_Rect area{g.x, g.y, g.w, g.h};
        SDL_Rect shown;
        if (!SDL_IntersectRect(&area, &window, &shown)) continue;
        SDL_RenderCopy(r, canvas_, &shown, &shown);
        presentRects_.push_back(shown);
      }
    } else {
      SDL_RenderCopy(r, canvas_, nullptr, nullptr);
    }
  }
  if (gui_) gui_->Render();
  return true;
}

void UiSystem::Render() {
  if (!renderer_) {
    for (const std::string& path : pendingScreenshots_) Log::Error("No screen to take a screenshot for " + path);
    pendingScreenshots_.clear();
    return;
  }
  // Nobody looks at a headless frame: it is drawn only when a screenshot needs it (a screenshot
  // draws the whole present state, so it equals what a window would show). A window is drawn
  // again only when something on it changed.
  recordedThisFrame_ = false;
  Engine* engine = Engine::Instance();
  FrameOutcome outcome = FrameOutcome::Unchanged;
  // More frames than the display shows are never seen: a change waits for the next refresh,
  // unless a screenshot needs this frame.
  if (engine && pendingScreenshots_.empty() && !engine->DrawDue()) {
    outcome = FrameOutcome::Deferred;
    drewLastFrame_ = false;
  } else if (!skipUnseenFrames_ || !pendingScreenshots_.empty()) {
    UiTree::ApplyLayout();
    UiTree::CollectDrawItems(items_);
    if (DrawChanges(!pendingScreenshots_.empty())) {
      for (const std::string& path : pendingScreenshots_)
        if (window_->SavePng(path)) Log::Info("Screenshot saved to " + path);
      pendingScreenshots_.clear();
      if (partialPresent_ && subBufferPresent_) {
        subBufferPresent_->Present(window_->renderer(), presentRects_, canvasHeight_);
      } else if (partialPresent_) {
        SDL_RenderFlush(window_->renderer());
        if (!presentRects_.empty())
          SDL_UpdateWindowSurfaceRects(window_->window(), presentRects_.data(), static_cast<int>(presentRects_.size()));
      } else {
        SDL_RenderPresent(window_->renderer());
      }
      if (++drawnFrames_ == 1) Log::Info("First frame drawn, frame " + std::to_string(Time::frameCount));
      drewLastFrame_ = true;
      outcome = FrameOutcome::Drawn;
    } else {
      drewLastFrame_ = false;
    }
  }
  if (engine) engine->NoteFrame(outcome);
  // Recording a frame stamps every texture on screen; a frame with nothing changed records
  // nothing. So unused textures are looked for only right after a recording: an idle screen
  // keeps its artwork, and the first touch after a quiet spell finds it ready.
  if (recordedThisFrame_ && Time::frameCount - lastReleaseCheck_ >= 60) {
    SpriteCache::ReleaseUnused(kSpriteIdleFrames);
    renderer_->ReleaseUnused(kTextIdleFrames);
    lastReleaseCheck_ = Time::frameCount;
  }
}

void UiSystem::RequestScreenshot(const std::string& path) { pendingScreenshots_.push_back(path); }

bool UiSystem::CapturePixels(std::vector<Rgba8>& out, int& width, int& height) {
  if (!renderer_) return false;
  DrawScene();
  return window_->ReadPixels(out, width, height);
}

bool UiSystem::ReadShownPixels(std::vector<Rgba8>& out, int& width, int& height) {
  return renderer_ && window_->ReadPixels(out, width, height);
}

bool UiSystem::SaveScreenshot(const std::string& path) {
  if (!renderer_) {
    Log::Error("No screen to take a screenshot for " + path);
    return false;
  }
  DrawScene();
  const bool ok = window_->SavePng(path);
  if (ok) Log::Info("Screenshot saved to " + path);
  return ok;
}

void UiSystem::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  Log::Info("Frames drawn: " + std::to_string(drawnFrames_) + " of " + std::to_string(Time::frameCount));
  if (Engine* e = Engine::Instance(); e && !e->Options().screenshotPath.empty())
    SaveScreenshot(e->Options().screenshotPath);
  if (releaserId_) Resources::UnregisterReleaser(releaserId_);
  qualityHandle_.Reset();
  textureLimitHandle_.Reset();
  releaserId_ = 0;
  gui_.reset();
  if (canvas_) SDL_DestroyTexture(canvas_);
  canvas_ = nullptr;
  renderer_.reset();
  SpriteCache::Clear();
  if (window_) window_->Close();
}

}  // namespace engine
