/*
 * Holds the one program-wide copy of the frame clock's values. Reset puts back the same values as
 * the initialisers, so a changed default has to be changed in both places.
 */
#include "engine/core/time.h"

namespace engine {

double Time::deltaTime = 0;
double Time::unscaledDeltaTime = 0;
double Time::fixedDeltaTime = 0.02;
double Time::timeScale = 1;
double Time::time = 0;
double Time::unscaledTime = 0;
double Time::timeSinceLevelLoad = 0;
long Time::frameCount = 0;
double Time::realtimeSinceStartup = 0;
double Time::maximumDeltaTime = 1.0 / 3.0;
bool Time::fixedFrameClock = false;

void Time::Reset() {
  deltaTime = unscaledDeltaTime = 0;
  fixedDeltaTime = 0.02;
  timeScale = 1;
  time = unscaledTime = timeSinceLevelLoad = realtimeSinceStartup = 0;
  frameCount = 0;
  maximumDeltaTime = 1.0 / 3.0;
  fixedFrameClock = false;
}

}  // namespace engine
