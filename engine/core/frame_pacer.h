#pragma once
// When the frame loop draws and how long it waits between frames. Drawn frames follow the
// display's refresh rate: more would never be seen. The loop itself keeps running at the quality
// level's cap, so input is read and components update as often as before, and a change waits at
// most until the next refresh to be drawn; a screen that does not change is looked at 60 times a
// second. Audio runs on its own thread (or in step with frame time) and is never waited for.
// Times in seconds on the frame clock. Main thread.
namespace engine {

enum class FrameOutcome {
  Drawn,
  Deferred,   // not drawn: the last drawn frame is less than a refresh period old
  Unchanged,  // not drawn: nothing on screen changed
};

class FramePacer {
 public:
  static constexpr double kDefaultRefreshRate = 60;
  static constexpr int kIdleFramesPerSecond = 60;

  // The display's refresh rate; 0 or less (unknown) stands for 60.
  void SetRefreshRate(double hz);
  double refreshRate() const { return 1.0 / period_; }

  // Whether a frame starting at `now` may draw.
  bool DrawDue(double now) const { return now + kEarly >= nextDraw_; }
  void NoteDrawn(double now);

  // How long to wait after a frame that began at `frameStart` and ended at `now`.
  double WaitSeconds(double frameStart, double now, FrameOutcome outcome, int capFramesPerSecond) const;

 private:
  // A sleep ends this much after the asked time at most, so a frame that early counts as due.
  static constexpr double kEarly = 0.001;
  double period_ = 1.0 / kDefaultRefreshRate;
  double nextDraw_ = -1e300;
};

}  // namespace engine
