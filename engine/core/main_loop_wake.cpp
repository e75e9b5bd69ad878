/*
 * Wake adds to an eventfd counter, and Sleep waits in ppoll until that counter is above zero or
 * the time runs out. Without a descriptor, Wake does nothing and Sleep lasts its full time.
 */
#include "engine/core/main_loop_wake.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "engine/core/error_text.h"
#include "engine/core/log.h"

namespace engine {

MainLoopWake::MainLoopWake() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  if (fd_ < 0) Log::Warning("The frame loop cannot be woken early: " + ErrorText(errno));
}

MainLoopWake::~MainLoopWake() {
  if (fd_ >= 0) ::close(fd_);
}

MainLoopWake& MainLoopWake::Instance() {
  static MainLoopWake wake;
  return wake;
}

void MainLoopWake::Wake() {
  if (fd_ < 0) return;
  const uint64_t one = 1;
  // A full counter (never in practice) still leaves the descriptor readable: the wake is not lost.
  [[maybe_unused]] const ssize_t written = ::write(fd_, &one, sizeof one);
}

bool MainLoopWake::Sleep(double seconds) {
  if (fd_ < 0) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return false;
  }
  seconds = std::max(0.0, seconds);
  const double whole = std::floor(seconds);
  // The nanosecond part must stay below one second, hence the split: 1.25 becomes 1 s and
  // 250000000 ns.
  const timespec timeout{static_cast<time_t>(whole), static_cast<long>((seconds - whole) * 1e9)};
  pollfd watched{fd_, POLLIN, 0};
  // A timeout, an error and an interrupting signal all count as not woken.
  if (::ppoll(&watched, 1, &timeout, nullptr) <= 0 || !(watched.revents & POLLIN)) return false;
  uint64_t count = 0;
  // Reading sets the counter back to zero; otherwise the next sleep would end at once.
  [[maybe_unused]] const ssize_t read = ::read(fd_, &count, sizeof count);
  wakesHandled_.fetch_add(1, std::memory_order_acq_rel);
  return true;
}

}  // namespace engine
