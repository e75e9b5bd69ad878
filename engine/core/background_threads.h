#pragma once
// The owner of the program's short worker jobs that nothing else owns (reaping a browser opener,
// a blocking SoundCloud call, a stream download): each runs on a thread of its own to its end,
// finished threads are joined when the next job starts, and JoinAll waits for the rest. The
// engine calls JoinAll when it ends (after the scenes, whose components cancel what they own), so
// no thread outlives the program's main loop. A job that may run long checks Stopping() and ends
// early; one that waits on the network ends at its own time-outs.
// Start, JoinAll and Running from any thread but a job's own; Stopping from the jobs.
#include <cstddef>
#include <functional>

namespace engine {

class BackgroundThreads {
 public:
  static void Start(std::function<void()> job);
  // Asks the running jobs to stop (Stopping() turns true) and waits for every one.
  static void JoinAll();
  static bool Stopping();
  // Jobs started and not yet joined.
  static std::size_t Running();
};

}  // namespace engine
