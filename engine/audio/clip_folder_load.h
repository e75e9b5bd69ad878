#pragma once
// Loading every clip of a packaged resource folder ("Snd/preset4"), decoded in parallel on
// worker threads. Clips come back in file-name order (the order Resources::List gives); files
// that are not audio by their extension are skipped, files that fail to decode are logged and
// left out. Main thread: construct, poll isDone(), Take(). Destroying a running load cancels it
// and waits for the workers to finish the file they are on.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/sound_clip.h"
#include "engine/core/resources.h"

namespace engine {

// Blocking form: decodes the folder on `workers` threads (0: one per hardware thread) at the
// caller's priority.
std::vector<SoundClipPtr> LoadAllClips(const std::string& folder, int workers = 0);

class ClipFolderLoad {
 public:
  // Background workers run below the frame loop and the audio callback (a load behind a running
  // scene); Normal ones at the caller's priority (a load the caller waits for).
  enum class Priority { Background, Normal };
  // Starts at once on `workers` threads (0: one per hardware thread, never more than files).
  explicit ClipFolderLoad(const std::string& folder, int workers = 0, Priority priority = Priority::Background);
  // Any list of files (tools, benchmarks); clip names are the entries' `name`.
  explicit ClipFolderLoad(std::vector<ResourceEntry> files, int workers = 0, Priority priority = Priority::Background);
  ~ClipFolderLoad();
  ClipFolderLoad(const ClipFolderLoad&) = delete;
  ClipFolderLoad& operator=(const ClipFolderLoad&) = delete;

  bool isDone() const;
  // Files finished / files in the folder, 0..1.
  float progress() const;
  // Blocks until done.
  void Wait();
  // The clips in order, once; waits if still running. Logs each file that failed.
  std::vector<SoundClipPtr> Take();
  size_t fileCount() const { return files_.size(); }

 private:
  struct Result {
    SoundClipPtr clip;
    std::string error;
  };
  void Work();

  std::vector<ResourceEntry> files_;
  std::vector<Result> results_;
  std::vector<std::thread> workers_;
  std::atomic<size_t> next_{0};
  std::atomic<size_t> finished_{0};
  std::atomic<bool> cancel_{false};
  std::atomic<bool> started_{false};
  bool taken_ = false;
};

}  // namespace engine
