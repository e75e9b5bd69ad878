#pragma once
// How many modal windows are open: windows that cover the screen and take its input until they
// are answered (the desktop services' consent, share and promotion windows). Timed screens under
// them, such as a launch countdown, hold while one is open, and a window that would open under
// another waits for it. Each Opened is matched by exactly one Closed. Main thread.
namespace engine {

class ModalWindows {
 public:
  static void Opened() { ++open_; }
  static void Closed() {
    if (open_ > 0) --open_;
  }
  static bool AnyOpen() { return open_ > 0; }
  // No window open (tests, shutdown).
  static void Reset() { open_ = 0; }

 private:
  static inline int open_ = 0;
};

}  // namespace engine
