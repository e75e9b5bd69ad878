#pragma once
// Stops the app while an interstitial is on screen: time scale 0 and the global audio pause, both
// given back as they were when it closes. Main thread only.
namespace events {

class PauseController {
 public:
  static bool needToPause;
  static bool audioPaused;  // the global audio pause before PauseApp
  static float previousTimeScale;

  static void PauseApp();
  static void ResumeApp();
  static void Reset();
};

}  // namespace events
