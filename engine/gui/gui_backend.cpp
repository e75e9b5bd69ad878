/*
 * Connects Dear ImGui to the SDL renderer. NewFrame passes in screen size, time and input; Gui
 * calls then add controls until EndFrame closes leftover scopes and builds the draw lists. Render
 * paints those lists, while DrawSignature and DrawsNothing only inspect them. The lists stay
 * usable until the next NewFrame, so they can be painted more than once. Textures for the font and
 * images belong to this object.
 */
#include "engine/gui/gui_backend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <imgui.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/gui/gui_images.h"
#include "engine/input/input.h"
#include "engine/ui/font_cache.h"
#include "engine/ui/ui_canvas.h"

namespace engine {
namespace {

// The backend constructed last; the destructor clears it only if it still points to that object.
GuiBackend* g_current = nullptr;
constexpr float kAtlasFontSize = 32;

}  // namespace

GuiBackend* GuiBackend::Current() { return g_current; }

GuiBackend::GuiBackend(SDL_Renderer* renderer) : renderer_(renderer) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.BackendRendererName = "twindeck_sdl_renderer";
  // Tells ImGui that Render honours each command's vertex offset, which lets one list exceed the
  // 65536 vertices that 16-bit indices can reach.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  ImGui::StyleColorsDark();
  font_ = io.Fonts->AddFontFromFileTTF(FontCache::FontPath(), kAtlasFontSize);
  if (!font_) {
    Log::Warning("The GUI font could not be loaded; using the built-in one");
    font_ = io.Fonts->AddFontDefault();
  }
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  fontTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
  if (fontTexture_) {
    SDL_UpdateTexture(fontTexture_, nullptr, pixels, w * 4);
    SDL_SetTextureBlendMode(fontTexture_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(fontTexture_, SDL_ScaleModeLinear);
  }
  // ImGui stores this id in the draw commands that use the font, and Render casts it back to a
  // texture.
  io.Fonts->SetTexID(static_cast<ImTextureID>(fontTexture_));
  g_current = this;
}

GuiBackend::~GuiBackend() {
  if (inFrame_) ImGui::EndFrame();
  // The renderer must still exist here, because destroying an SDL renderer frees its textures too.
  for (auto& [id, t] : images_)
    if (t) SDL_DestroyTexture(t);
  if (fontTexture_) SDL_DestroyTexture(fontTexture_);
  ImGui::DestroyContext();
  if (g_current == this) g_current = nullptr;
}

void GuiBackend::NewFrame() {
  ImGuiIO& io = ImGui::GetIO();
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  io.DisplaySize = ImVec2(static_cast<float>(std::max(w, 1)), static_cast<float>(std::max(h, 1)));
  io.DisplayFramebufferScale = ImVec2(1, 1);
  // ImGui requires a time step above zero, but the clock can report 0, as it does after
  // Time::Reset.
  io.DeltaTime = static_cast<float>(std::max(Time::unscaledDeltaTime, 1e-4));
  const Vec2 p = UiCanvas::UiToWindow(Input::PointerPosition());
  io.MousePos = ImVec2(p.x, p.y);
  // A press and release within one frame still counts as a press in this frame.
  for (int b = 0; b < 3; ++b) io.MouseDown[b] = Input::GetMouseButton(b) || Input::GetMouseButtonDown(b);
  io.MouseWheel = Input::ScrollDelta();
  // Keeps the finished frame's rectangles for IsOver, which may be asked before this frame's
  // windows have been drawn.
  windowsLastFrame_.swap(windowsThisFrame_);
  windowsThisFrame_.clear();
  controlIndex_ = 0;
  ImGui::NewFrame();
  inFrame_ = true;
}

void GuiBackend::EndFrame() {
  if (!inFrame_) return;
  // Has to come before Render, which ends the ImGui frame and expects its windows to be closed.
  CloseOpenGuiScopes();
  ImGui::Render();
  inFrame_ = false;
  haveDrawData_ = true;
}

bool GuiBackend::IsOver(float x, float y) const {
  for (const Rect& r : windowsLastFrame_)
    if (r.Contains({x, y})) return true;
  return false;
}

SDL_Texture* GuiBackend::ImageTexture(std::uint64_t id) {
  auto it = images_.find(id);
  if (it != images_.end()) return it->second;
  SDL_Texture* tex = nullptr;
  if (const auto* bytes = GuiImages::Bytes(id)) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    // The argument 1 makes SDL_image close the stream, even when loading fails.
    if (SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr) {
      tex = SDL_CreateTextureFromSurface(renderer_, s);
      SDL_FreeSurface(s);
    }
  }
  // A failure is stored as null too, so an unreadable image is not decoded again each time it is
  // drawn.
  images_[id] = tex;
  return tex;
}

// Hashes the draw lists byte by byte, so identical lists give the same value. Textures count by
// their handle, not their pixels. Without draw data the starting value is returned.
std::uint64_t GuiBackend::DrawSignature() const {
  std::uint64_t h = 14695981039346656037ull;
  auto add = [&h](const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  if (!haveDrawData_) return h;
  const ImDrawData* data = ImGui::GetDrawData();
  if (!data || !data->Valid) return h;
  add(&data->CmdListsCount, sizeof data->CmdListsCount);
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    add(list->VtxBuffer.Data, std::size_t(list->VtxBuffer.Size) * sizeof(ImDrawVert));
    add(list->IdxBuffer.Data, std::size_t(list->IdxBuffer.Size) * sizeof(ImDrawIdx));
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      // Fields are added one by one because hashing the whole struct would take in padding and
      // members that do not affect the picture.
      add(&cmd.ClipRect, sizeof cmd.ClipRect);
      add(&cmd.TextureId, sizeof cmd.TextureId);
      add(&cmd.ElemCount, sizeof cmd.ElemCount);
    }
  }
  return h;
}

bool GuiBackend::DrawsNothing() const {
  const ImDrawData* data = haveDrawData_ ? ImGui::GetDrawData() : nullptr;
  return !data || !data->Valid || data->TotalVtxCount == 0;
}

void GuiBackend::Render() {
  if (!haveDrawData_) return;
  ImDrawData* data = ImGui::GetDrawData();
  if (!data || !data->Valid) return;
  const ImVec2 offset = data->DisplayPos;
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    const ImDrawVert* vertices = list->VtxBuffer.Data;
    const ImDrawIdx* indices = list->IdxBuffer.Data;
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback) {
        // ImDrawCallback_ResetRenderState is a marker value, not a real function, and must not be
        // called.
        if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
        continue;
      }
      const float x0 = cmd.ClipRect.x - offset.x, y0 = cmd.ClipRect.y - offset.y;
      const float x1 = cmd.ClipRect.z - offset.x, y1 = cmd.ClipRect.w - offset.y;
      if (x1 <= x0 || y1 <= y0) continue;
      const SDL_Rect clip{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                          static_cast<int>(y1 - y0)};
      SDL_RenderSetClipRect(renderer_, &clip);
      // Indices count from this command's offset, so the vertex total shrinks with it: 70000
      // vertices at offset 65000 leave 5000.
      const ImDrawVert* v = vertices + cmd.VtxOffset;
      // ImDrawVert's colour is four bytes R, G, B, A: the layout of SDL_Color.
      SDL_RenderGeometryRaw(renderer_, static_cast<SDL_Texture*>(cmd.GetTexID()), &v->pos.x, sizeof(ImDrawVert),
                            reinterpret_cast<const SDL_Color*>(&v->col), sizeof(ImDrawVert), &v->uv.x,
                            sizeof(ImDrawVert), list->VtxBuffer.Size - static_cast<int>(cmd.VtxOffset),
                            indices + cmd.IdxOffset, static_cast<int>(cmd.ElemCount), sizeof(ImDrawIdx));
    }
  }
  // Lifts the clip so that later drawing is not cut to the last command's rectangle.
  SDL_RenderSetClipRect(renderer_, nullptr);
}

}  // namespace engine
