#pragma once
// The clock the frame loop reads and sleeps on: the steady clock, or a test's own.
#include <chrono>
#include <thread>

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
  void Sleep(double seconds) override { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }
};

}  // namespace engine
