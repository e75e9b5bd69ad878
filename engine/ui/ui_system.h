#pragma once
// The window, the input it receives and the drawing of the interface, as one engine system:
//   BeginFrame: the window's events become input (through Input's inject calls, like a script's),
//               the script player runs what is due, the frame's input is applied, anchors are laid
//               out and the pointer is dispatched to the widget under it;
//   BeginGui/EndGui: the immediate-mode GUI frame around the components' OnGUI;
//   Render:     widgets in depth order, the GUI above them, script screenshots, present; only when
//               something on screen changed (headless: only for a frame a screenshot needs), and
//               at most at the display's refresh rate (engine/core/frame_pacer.h);
//   Shutdown:   the --screenshot of the last frame, then the window closes.
// Window close quits the engine; focus and minimise go to the engine's focus and pause.
// Without a screen (no video device) input, scripts and layout still work. Main thread.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine_system.h"
#include "engine/core/event.h"
#include "engine/input/pointer_dispatcher.h"
#include "engine/input/script_player.h"
#include "engine/ui/gl_sub_buffer_present.h"
#include "engine/ui/texture_widget.h"
#include "engine/ui/ui_renderer.h"
#include "engine/ui/ui_tree.h"

struct SDL_Rect;
struct SDL_Texture;

namespace engine {

class GuiBackend;
class RenderWindow;

class UiSystem : public EngineSystem {
 public:
  // Opens the window from the engine's options (size, full screen, headless, script).
  UiSystem();
  ~UiSystem() override;

  void BeginFrame() override;
  void BeginGui() override;
  void EndGui() override;
  void Render() override;
  void Shutdown() override;

  bool hasScreen() const;
  // False: every drawn frame presents the whole window, as a renderer that cannot keep what the
  // window shows must (for measuring what presenting only the changed areas saves).
  bool presentOnlyChanges = true;
  // Frames drawn and presented so far (frames where nothing changed are not drawn again, nor
  // those that come before the display's next refresh).
  long drawnFrames() const { return drawnFrames_; }
  bool drewLastFrame() const { return drewLastFrame_; }
  // Saved from the frame being drawn, before it is shown.
  void RequestScreenshot(const std::string& path);
  // Draws the present state again and saves it as PNG.
  bool SaveScreenshot(const std::string& path);
  // Draws the present state again and reads it back: RGBA, row 0 at the top.
  bool CapturePixels(std::vector<Rgba8>& out, int& width, int& height);
  // Reads back what the last drawn frame left on the window, without drawing (tests of the
  // partial redraw).
  bool ReadShownPixels(std::vector<Rgba8>& out, int& width, int& height);
  void ResizeWindow(int width, int height);

  // The widget renderer, or nullptr without a screen.
  UiRenderer* renderer() { return renderer_.get(); }
  PointerDispatcher& pointer() { return pointer_; }
  // The --script player, or nullptr.
  ScriptPlayer* script() { return script_.get(); }
  // Plays `text` as a script from now on (tests); false with `error` on a bad script.
  bool PlayScript(const std::string& text, std::string& error);

 private:
  void PollEvents();
  void SyncWindowSize();
  // The display's refresh rate to the engine's frame pacing.
  void SyncRefreshRate();
  void DrawScene();
  void DrawItems();
  // Draws what changed since the last frame; false when nothing on screen changed and `force`
  // (a screenshot waiting) is not set.
  bool DrawChanges(bool force);

  std::unique_ptr<RenderWindow> window_;
  std::unique_ptr<UiRenderer> renderer_;
  std::unique_ptr<GuiBackend> gui_;
  std::unique_ptr<ScriptPlayer> script_;
  PointerDispatcher pointer_;
  std::vector<UiDrawItem> items_;
  std::vector<std::string> pendingScreenshots_;
  int releaserId_ = 0;
  bool fixedStep_ = false;
  bool skipUnseenFrames_ = false;
  bool redrawRequested_ = true;
  std::vector<UiRenderer::Command> commands_, lastCommands_;
  std::uint64_t lastGui_ = 0;
  std::uint64_t lastSignature_ = 0;
  SDL_Texture* canvas_ = nullptr;
  bool software_ = false;
  // Under GL on X11 with Mesa: how a frame shows only the areas it drew again.
  std::unique_ptr<GlSubBufferPresent> subBufferPresent_;
  bool guiShown_ = true;
  // The frame goes to the screen as these areas only (the rest of the window is unchanged).
  bool partialPresent_ = false;
  std::vector<SDL_Rect> presentRects_;
  int canvasWidth_ = 0, canvasHeight_ = 0;
  long drawnFrames_ = 0;
  bool drewLastFrame_ = true;
  bool recordedThisFrame_ = false;  // the frame's quads were recorded (something changed)
  long lastReleaseCheck_ = 0;       // frame of the last look for unused textures
  Subscription qualityHandle_;
  Subscription textureLimitHandle_;
  bool shutDown_ = false;
};

}  // namespace engine
