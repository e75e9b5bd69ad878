/*
 * Turns inotify events on a set of folder trees into one flag that the owner polls. Watch opens
 * the descriptors and starts the worker; Run first adds the trees, then waits in poll and lets
 * ReadEvents drain the queue, which raises changed_ and calls AddTree for new folders. folders_
 * needs no lock: the worker alone touches it while it runs, and Stop clears it after the join.
 */
#include "media/library/folder_watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/core/error_text.h"
#include "engine/core/log.h"

namespace media {
namespace {

// IN_MODIFY is left out: it would fire again and again during a long copy, while IN_CLOSE_WRITE
// comes once the writer closes the file.
constexpr std::uint32_t kFolderEvents =
    IN_CREATE | IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

}  // namespace

bool FolderWatcher::Watch(std::vector<std::string> roots) {
  Stop();
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) {
    engine::Log::Warning(std::string("Music library: cannot watch the folders: ") + engine::ErrorText(errno));
    return false;
  }
  wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  worker_ = std::jthread([this, roots = std::move(roots)](std::stop_token stop) { Run(stop, roots); });
  return true;
}

void FolderWatcher::Stop() {
  if (worker_.joinable()) {
    // The request goes before the write, so a worker woken by `wake_` finds it set when it tests
    // its loop condition.
    worker_.request_stop();
    if (wake_ >= 0) {
      const std::uint64_t one = 1;
      [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
    }
    worker_.join();
  }
  // Closed only after the join: the worker polls and reads these descriptors, and a closed number
  // can be reused for another file.
  for (int* fd : {&fd_, &wake_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  folders_.clear();
  ready_ = false;
}

void FolderWatcher::AddTree(const std::string& root) {
  namespace fs = std::filesystem;
  std::vector<std::string> pending{root};
  while (!pending.empty() && folders_.size() < kMaxFolders) {
    const std::string folder = std::move(pending.back());
    pending.pop_back();
    // A directory that already has a watch gives back the same descriptor whichever path leads to
    // it, so the emplace below fails and a symlink loop ends there.
    const int wd = inotify_add_watch(fd_, folder.c_str(), kFolderEvents | IN_ONLYDIR);
    if (wd < 0) continue;                                // unreadable, gone, or the system's limit reached
    if (!folders_.emplace(wd, folder).second) continue;  // reached twice through a link
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      const std::string name = it->path().filename().string();
      std::error_code typeError;
      if (!name.empty() && name.front() != '.' && it->is_directory(typeError)) pending.push_back(it->path().string());
    }
  }
  if (folders_.size() >= kMaxFolders)
    engine::Log::Warning("Music library: watching the first " + std::to_string(kMaxFolders) + " folders only");
}

void FolderWatcher::ReadEvents() {
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    // The descriptor is non-blocking: an emptied queue gives -1 with EAGAIN, which ends the loop.
    if (got <= 0) return;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      // Events were lost and this one names no folder, so only the flag is raised.
      if (event->mask & IN_Q_OVERFLOW) {
        changed_ = true;
        continue;
      }
      const std::string name = event->len ? std::string(event->name) : std::string();
      if (!name.empty() && name.front() == '.') continue;
      if (event->mask & IN_IGNORED) {
        folders_.erase(event->wd);
        continue;
      }
      changed_.store(true, std::memory_order_release);
      const auto folder = folders_.find(event->wd);
      if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO)) && folder != folders_.end())
        AddTree(folder->second + "/" + name);
    }
  }
}

void FolderWatcher::Run(std::stop_token stop, const std::vector<std::string>& roots) {
  for (const std::string& root : roots) AddTree(root);
  ready_.store(true, std::memory_order_release);
  while (!stop.stop_requested()) {
    // Stop wakes the wait through `wake_`; the time-out only covers a system without eventfd.
    pollfd waiting[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
    if (::poll(waiting, wake_ >= 0 ? 2 : 1, 250) > 0 && (waiting[0].revents & POLLIN)) ReadEvents();
  }
}

}  // namespace media
