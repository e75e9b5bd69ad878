#pragma once
// Notices changes in the music folders while the console runs: an inotify watch on every folder
// under the roots (hidden ones left out, at most kMaxFolders), read on a thread this object owns
// and joins. A file or folder created, written, moved or deleted turns TakeChanged() true once;
// the caller then rescans. Folders made later are watched as they appear. Watch, Stop and
// TakeChanged on one thread (the main thread); the watching itself runs on the worker.
#include <atomic>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace media {

class FolderWatcher {
 public:
  static constexpr std::size_t kMaxFolders = 16384;

  FolderWatcher() = default;
  ~FolderWatcher() { Stop(); }
  FolderWatcher(const FolderWatcher&) = delete;
  FolderWatcher& operator=(const FolderWatcher&) = delete;

  // Replaces what was watched; false when inotify is not available (logged).
  bool Watch(std::vector<std::string> roots);
  void Stop();
  // Something changed since the last call. Any thread.
  bool TakeChanged() { return changed_.exchange(false, std::memory_order_acq_rel); }
  // The folders are being watched (set up done). Any thread.
  bool Ready() const { return ready_.load(std::memory_order_acquire); }

 private:
  void Run(std::stop_token stop, const std::vector<std::string>& roots);
  void AddTree(const std::string& root);
  void ReadEvents();

  int fd_ = -1;
  int wake_ = -1;  // written by Stop to end the worker's wait at once
  std::jthread worker_;
  std::atomic<bool> changed_{false}, ready_{false};
  std::unordered_map<int, std::string> folders_;  // the worker's: watch descriptor -> folder
};

}  // namespace media
