#pragma once
// Frame clock, written by the engine at the start of every frame and read by components.
// Main thread only. Seconds are doubles on the engine side; the Parts' 32-bit floats convert.
namespace engine {

class Time {
 public:
  static double deltaTime;             // scaled seconds of this frame (fixedDeltaTime inside FixedUpdate)
  static double unscaledDeltaTime;     // real seconds of this frame
  static double fixedDeltaTime;        // fixed step, 0.02 s by default
  static double timeScale;             // 1 normal, 0 stops scaled time, fixed steps and scaled waits
  static double time;                  // scaled seconds since start-up
  static double unscaledTime;          // unscaled seconds since start-up
  static double timeSinceLevelLoad;    // scaled seconds since the current scene loaded
  static long frameCount;              // frames started since start-up
  static double realtimeSinceStartup;  // wall-clock seconds since start-up (--fixed-dt: frame clock)
  static double maximumDeltaTime;      // cap on the scaled time one frame may feed to fixed steps
  static bool fixedFrameClock;         // --fixed-dt: every frame is one fixed step of the frame clock

  static void Reset();
};

}  // namespace engine
