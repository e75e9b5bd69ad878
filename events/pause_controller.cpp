/*
 * Stops game time and audio together. The state is static and pauses are not counted, so one
 * ResumeApp ends several PauseApp calls.
 */
#include "events/pause_controller.h"

#include "engine/audio/audio_listener.h"
#include "engine/core/time.h"

namespace events {

bool PauseController::needToPause = false;
bool PauseController::audioPaused = false;
float PauseController::previousTimeScale = 1.0f;

void PauseController::PauseApp() {
  needToPause = true;
  // A repeated pause finds scale 0 and keeps the saved value: 1.5, pause, pause, resume gives 1.5
  // again.
  if (engine::Time::timeScale > 0) previousTimeScale = static_cast<float>(engine::Time::timeScale);
  if (!engine::AudioListener::pause()) audioPaused = false;
  engine::Time::timeScale = 0;
  engine::AudioListener::SetPause(true);
}

void PauseController::ResumeApp() {
  needToPause = false;
  engine::Time::timeScale = previousTimeScale;
  engine::AudioListener::SetPause(audioPaused);
}

// Clears only the saved state; the engine's time scale and audio stay as they are.
void PauseController::Reset() {
  needToPause = false;
  audioPaused = false;
  previousTimeScale = 1.0f;
}

}  // namespace events
