#pragma once
// The clock the frame loop reads and sleeps on: the steady clock, or a test's own. The steady
// clock's sleep ends early when another thread wakes the loop (main_loop_wake.h); a test's clock
// steps frames itself and needs no wake.
#include <chrono>

#include "engine/core/main_loop_wake.h"

namespace engine {

class FrameClock {
 public:
  virtual ~FrameClock() = default;
  virtual double Now() = 0;  // seconds since any fixed point
  virtual void Sleep(double seconds) = 0;
};

class SteadyFrameClock : public FrameClock {
 public:
  double Now() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  void Sleep(double seconds) override { MainLoopWake::Instance().Sleep(seconds); }
};

}  // namespace engine
