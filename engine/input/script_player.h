#pragma once
// Plays a script of timed input actions through the same input path a person uses (the format
// is described in docs/script-format.md):
//   at 1.0 tap UI Root/PlayBtn        at 2 drag RightDisk 0 -120 0.5      key space
// Each action runs in the first frame whose unscaled frame time has reached its time; a line
// without "at" runs at the time of the line before it. Pointer actions aim at the node's centre
// in the current layout and press only what the pointer's hit test finds there: an action on a
// node that does not exist, is not on screen or is covered logs an error naming it and quits the
// engine with status 2. Main thread, once per frame,
// before the frame's input is applied.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/key.h"

namespace engine {

class ScriptPlayer {
 public:
  struct Action {
    double time = 0;
    std::string verb;
    std::string node;
    int index = 1;  // "NAME#N": the N-th node of that name
    Key key = Key::None;
    Vec2 delta;
    double seconds = 0.2;
    std::string path;
    int status = 0;
    int line = 0;
  };

  // Parses a script; false with a message naming the line on the first bad one.
  bool Load(const std::string& text, std::string& error);
  bool LoadFile(const std::string& path, std::string& error);

  // Runs what is due at `now` (seconds of frame time).
  void Step(double now);
  bool finished() const { return next_ >= actions_.size() && ongoing_.empty(); }
  bool failed() const { return failed_; }
  const std::vector<Action>& actions() const { return actions_; }

  // Saves a screenshot of the frame being drawn; set by the window system.
  std::function<void(const std::string&)> screenshot;

 private:
  struct Ongoing {
    enum class Kind { Release, KeyUp, Drag } kind;
    Vec2 start;
    Vec2 delta;
    double startTime = 0;
    double seconds = 0;
    Key key = Key::None;
    bool reachedEnd = false;
  };

  bool Run(const Action& a, double now);
  // The on-screen centre of the action's node; false (the run stops) when it is missing or, for
  // what presses, not on screen or covered.
  bool NodeCenter(const Action& a, Vec2& out);
  // Logs the line's error and quits with status 2.
  void Fail(const Action& a, const std::string& why);
  void KeyDown(Key key);
  void KeyUp(Key key);

  std::vector<Action> actions_;
  std::size_t next_ = 0;
  std::vector<Ongoing> ongoing_;
  std::set<Key> held_;  // keys this script holds down
  bool failed_ = false;
};

}  // namespace engine
