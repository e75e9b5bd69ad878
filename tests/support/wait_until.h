#pragma once
// Waits for something another thread or process does: polls `done` every millisecond until it
// holds or `wallSeconds` of wall time have passed. Never a count of polls, which a loaded machine
// runs through long before the other side has had its turn.
#include <chrono>
#include <functional>
#include <thread>

namespace testing_support {

inline bool WaitUntil(const std::function<bool()>& done, double wallSeconds = 20) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace testing_support
