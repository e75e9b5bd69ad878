#pragma once
// The frame loop. One Engine exists per process; it owns the platform systems and drives the
// scenes. Main thread only.
//
// One frame:  systems BeginFrame (input) -> native messages -> Start for new components -> fixed steps -> Update
//   -> routines and delayed calls -> OnGUI (between systems' BeginGui/EndGui) -> systems Render
//   -> end-of-frame routines -> deferred destroys -> pending scene load -> systems EndFrame.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine_system.h"
#include "engine/core/event.h"
#include "engine/core/frame_clock.h"
#include "engine/core/frame_pacer.h"

namespace engine {

struct EngineOptions {
  bool headless = false;
  // Headless frames are drawn only when a screenshot needs them, unless this is set.
  bool drawHeadlessFrames = false;
  // When set, every frame advances the clock by exactly this many seconds and never sleeps.
  std::optional<double> fixedFrameSeconds;
  std::optional<long> maxFrames;     // quit after this many frames
  std::optional<double> maxSeconds;  // quit after this much frame time
  int windowWidth = 1280;
  int windowHeight = 720;
  bool fullscreen = false;
  std::string renderer = "auto";  // --renderer: auto, software or opengl (engine/ui/renderer_choice.h)
  int audioBufferFrames = 256;
  std::string audioOutPath;    // --audio-out: master output also written to this WAV
  bool audioOutFloat = false;  // --audio-out-format float: 32-bit float samples, else 32-bit integer PCM
  std::string audioBackend;    // --audio: "sdl", "two-devices", "jack", "null"; empty: SDL, or null when headless
  std::string masterDevice;    // SDL output device names for two devices (empty: the system's default)
  std::string phonesDevice;
  std::string cueOutPath;      // --cue-out: the headphones' cue signal written to this WAV
  std::string scriptPath;      // --script
  std::string screenshotPath;  // --screenshot at exit
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine* Instance();
  const EngineOptions& Options() const { return options_; }

  // Systems are called in the order they were added; the engine owns them.
  template <typename T>
  T& AddSystem(std::unique_ptr<T> system) {
    T& ref = *system;
    systems_.push_back(std::move(system));
    return ref;
  }
  template <typename T>
  T* GetSystem() const {
    for (auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }

  // Runs frames until Quit() or a frame/seconds limit; returns the exit status.
  int Run();
  // One frame of `seconds` real time (the fixed-dt value when one is set).
  void Frame(double seconds);
  void Frame();

  void Quit(int exitStatus = 0);
  // A quit a person asked for (a key, the back button): the quit prompt, when one is set, may
  // take it over to ask something first (it returns true); otherwise the same as Quit. Window
  // close, signals and scripts quit without asking.
  void AskToQuit(int exitStatus = 0);
  void SetQuitPrompt(std::function<bool(int exitStatus)> prompt) { quitPrompt_ = std::move(prompt); }
  bool QuitRequested() const { return quitRequested_; }
  // Work that must end before the process does (a file being saved) holds a quit back: Run
  // goes on with frames until every hold is released.
  void HoldQuit() { ++quitHolds_; }
  void ReleaseQuit() { quitHolds_ -= quitHolds_ > 0; }
  int ExitStatus() const { return exitStatus_; }

  // Focus and pause as the window system reports them; forwarded to every active component.
  void SetApplicationFocus(bool focused);
  void SetApplicationPause(bool paused);

  // The window system's side of the pacing (frame_pacer.h): the display's refresh rate, whether
  // this frame may draw, and what became of it. Runs on a fixed clock draw every frame.
  void SetDisplayRefreshRate(double hz) { pacer_.SetRefreshRate(hz); }
  bool DrawDue() { return options_.fixedFrameSeconds || pacer_.DrawDue(clock_->Now()); }
  void NoteFrame(FrameOutcome outcome);

  // The clock Run reads and sleeps on (tests); nullptr for the steady clock. Not owned.
  void UseClock(FrameClock* clock) { clock_ = clock ? clock : &steadyClock_; }

  Event<> quitting;
  // Raised once, in the call that first asks for the quit, so work that must end first can hold
  // it before the frame loop ends.
  Event<> quitAsked;

 private:
  double NextFrameSeconds();

  EngineOptions options_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;
  std::function<bool(int)> quitPrompt_;
  bool quitRequested_ = false;
  SteadyFrameClock steadyClock_;
  FrameClock* clock_ = &steadyClock_;
  FramePacer pacer_;
  FrameOutcome lastOutcome_ = FrameOutcome::Drawn;
  int quitHolds_ = 0;
  int exitStatus_ = 0;
  double fixedAccumulator_ = 0;
  double lastWallClock_ = -1;
};

}  // namespace engine
