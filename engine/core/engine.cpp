/*
 * Runs the program frame by frame. Each frame first sets the clock values in Time, then takes the
 * systems and scenes through their passes in a fixed order, with the fixed steps paid out of an
 * accumulator. Quit only records the request and its status: Run tests it between frames and goes
 * on while a hold is left. A quit signal takes the same path, as its handler leaves a number that
 * the next frame turns into a Quit.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <csignal>
#include <iterator>
#include <string>

#include "engine/core/background_threads.h"
#include "engine/core/log.h"
#include "engine/core/quality_settings.h"
#include "engine/core/scene.h"
#include "engine/core/scene_runtime.h"
#include "engine/core/time.h"
#include "engine/native/native_messages.h"
#include "engine/store/settings_store.h"

namespace engine {
namespace {

Engine* g_instance = nullptr;
constexpr double kTargetFrameSeconds = 1.0 / 60.0;
constexpr int kMaxFixedStepsPerFrame = 50;

// SDL turns SIGTERM and SIGINT into a quit; a closed terminal (SIGHUP) and SIGQUIT end the
// program the same orderly way, so work that holds the quit (a save) finishes first.
volatile std::sig_atomic_t g_quitSignal = 0;
constexpr int kQuitSignals[] = {SIGHUP, SIGQUIT};
struct sigaction g_previous[std::size(kQuitSignals)];

// Only stores the number, as little else is allowed inside a signal handler; Frame does the
// logging and the quitting.
void OnQuitSignal(int signal) { g_quitSignal = signal; }

}  // namespace

Engine::Engine(EngineOptions options) : options_(std::move(options)) {
  const bool first = g_instance == nullptr;
  if (!first) Log::Warning("A second Engine was created; the newest one is the instance");
  g_instance = this;
  Time::Reset();
  // Saving the handlers a second time would record OnQuitSignal itself as the one to restore at
  // the end.
  if (!first) return;
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(kQuitSignals); ++i) sigaction(kQuitSignals[i], &action, &g_previous[i]);
}

Engine::~Engine() {
  for (auto& s : systems_) s->Shutdown();
  SceneManager::UnloadAll();
  SettingsStore::FlushPublished();
  // The scenes' components have let go of their workers' results: nothing runs past the loop.
  BackgroundThreads::JoinAll();
  NativeMessages::Clear();
  // Systems go in reverse order: later ones may use earlier ones.
  while (!systems_.empty()) systems_.pop_back();
  if (g_instance == this) {
    g_instance = nullptr;
    for (size_t i = 0; i < std::size(kQuitSignals); ++i) sigaction(kQuitSignals[i], &g_previous[i], nullptr);
  }
}

Engine* Engine::Instance() { return g_instance; }

void Engine::Quit(int exitStatus) {
  // The first request fixes the exit status; later ones change nothing. The flag is set before the
  // event, so a handler that calls Quit again returns here.
  if (quitRequested_) return;
  exitStatus_ = exitStatus;
  quitRequested_ = true;
  quitAsked.Raise();
}

void Engine::AskToQuit(int exitStatus) {
  if (quitRequested_ || (quitPrompt_ && quitPrompt_(exitStatus))) return;
  Quit(exitStatus);
}

void Engine::SetApplicationFocus(bool focused) { SceneRuntime::FocusPass(focused); }
void Engine::SetApplicationPause(bool paused) { SceneRuntime::PausePass(paused); }

double Engine::NextFrameSeconds() {
  if (options_.fixedFrameSeconds) return *options_.fixedFrameSeconds;
  const double now = clock_->Now();
  // A negative lastWallClock_ means no frame has been timed yet, so the first one counts as 1/60
  // s.
  double dt = lastWallClock_ < 0 ? kTargetFrameSeconds : now - lastWallClock_;
  lastWallClock_ = now;
  return std::max(dt, 0.0);
}

void Engine::Frame() { Frame(NextFrameSeconds()); }

void Engine::NoteFrame(FrameOutcome outcome) {
  lastOutcome_ = outcome;
  // Only a drawn frame moves the pacer's next slot; the outcome itself is kept for the wait that
  // Run works out.
  if (outcome == FrameOutcome::Drawn) pacer_.NoteDrawn(clock_->Now());
}

void Engine::Frame(double seconds) {
  ++Time::frameCount;
  Time::unscaledDeltaTime = seconds;
  Time::unscaledTime += seconds;
  Time::fixedFrameClock = options_.fixedFrameSeconds.has_value();
  // On a fixed clock real time follows the summed frame time, so it does not depend on the
  // machine's speed.
  Time::realtimeSinceStartup = options_.fixedFrameSeconds ? Time::unscaledTime : Time::realtimeSinceStartup + seconds;
  const double scaled = seconds * std::max(0.0, Time::timeScale);
  Time::deltaTime = scaled;

  if (const int signal = g_quitSignal) {
    g_quitSignal = 0;
    Log::Info("Quitting on signal " + std::to_string(signal));
    Quit(0);
  }
  for (auto& s : systems_) s->BeginFrame();
  NativeMessages::Deliver();
  SceneRuntime::StartPass();

  // Fixed steps: as many as the scaled time asks for, the frame's share capped for long frames.
  fixedAccumulator_ += std::min(scaled, Time::maximumDeltaTime);
  // Stored only after the fixed steps, so this loop leaves Time::time at the previous frame's
  // value while they run.
  const double frameEnd = Time::time + scaled;
  int steps = 0;
  // With a step of 0.02, an accumulated 0.05 gives two steps and leaves 0.01 for the next frame.
  // The 1e-9 keeps a rounding error from delaying a step that is due, and a step of 0 or less runs
  // none.
  while (Time::fixedDeltaTime > 0 && fixedAccumulator_ + 1e-9 >= Time::fixedDeltaTime &&
         steps < kMaxFixedStepsPerFrame) {
    fixedAccumulator_ -= Time::fixedDeltaTime;
    ++steps;
    Time::deltaTime = Time::fixedDeltaTime;
    SceneRuntime::FixedUpdatePass();
  }
  // At the cap the backlog is dropped, or it would burden the following frames: with a step of
  // 0.001 and 0.08 accumulated, 50 steps run and the other 0.03 is lost.
  if (steps == kMaxFixedStepsPerFrame) fixedAccumulator_ = 0;
  Time::deltaTime = scaled;
  Time::time = frameEnd;
  Time::timeSinceLevelLoad += scaled;

  SceneRuntime::UpdatePass();
  SceneRuntime::RoutinePass(false);
  SceneRuntime::TimerPass();

  for (auto& s : systems_) s->BeginGui();
  SceneRuntime::GuiPass();
  for (auto& s : systems_) s->EndGui();
  for (auto& s : systems_) s->Render();

  SceneRuntime::RoutinePass(true);
  SceneRuntime::FlushDestroyed();
  SceneManager::ApplyPendingLoad();
  for (auto& s : systems_) s->EndFrame();
  SettingsStore::PublishPending(Time::unscaledTime);

  if (options_.maxFrames && Time::frameCount >= *options_.maxFrames) Quit(exitStatus_);
  // The tolerance absorbs rounding: ten frames of 0.1 add up to slightly less than 1.0 and still
  // meet a limit of 1.0.
  if (options_.maxSeconds && Time::unscaledTime + 1e-9 >= *options_.maxSeconds) Quit(exitStatus_);
}

int Engine::Run() {
  // A scene load requested before Run takes effect here, ahead of the first frame.
  SceneManager::ApplyPendingLoad();
  while (!quitRequested_ || quitHolds_ > 0) {
    const double frameStart = clock_->Now();
    Frame();
    if (!options_.fixedFrameSeconds) {
      // The quality level's cap limits the loop; vsync, where it is on, paces below it.
      const double wait =
          pacer_.WaitSeconds(frameStart, clock_->Now(), lastOutcome_, QualitySettings::Current().maxFramesPerSecond);
      // After a drawn frame at a cap of 200, a frame that took 2 ms waits 3 ms more. Waits of half
      // a millisecond or less are skipped.
      if (wait > 0.0005) clock_->Sleep(wait);
    }
  }
  quitting.Raise();
  return exitStatus_;
}

}  // namespace engine
