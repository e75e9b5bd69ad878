#include "media/library/library_scanner.h"

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <set>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <utility>

#include "engine/audio/track_tags.h"
#include "engine/core/log.h"
#include "media/library/search_query.h"

namespace media {
namespace {

namespace fs = std::filesystem;

// Stored together, so a cancelled or failed scan keeps whole batches and readers see progress.
constexpr std::size_t kBatchFiles = 256;
constexpr std::size_t kMaxReaders = 4;

struct FoundFile {
  std::string path;
  std::int64_t size = 0, mtimeNs = 0;
};

struct Walk {
  std::vector<FoundFile> files;
  std::set<std::string> listed;  // folders read to their end
  bool incomplete = false;       // a listing broke off for another reason than a denied access
  std::int64_t failed = 0;
};

// The cores this process may run on (a machine's share, or what taskset leaves it).
std::size_t UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<std::size_t>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

std::int64_t MtimeNs(const struct stat& st) {
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

std::string Parent(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

std::string TrimSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool Under(const std::string& path, const std::string& root) {
  return path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
         (root == "/" || path[root.size()] == '/');
}

// Real folders and files come before the symbolic links to them, so a file reached both ways
// is indexed under its own path.
void WalkRoot(const std::string& root, std::stop_token stop, Walk& walk, std::set<std::pair<dev_t, ino_t>>& seenFolders,
              std::set<std::pair<dev_t, ino_t>>& seenFiles) {
  std::vector<std::string> pending{root}, linkedFolders, linkedFiles;
  const auto addFile = [&](const std::string& path, const struct stat& entry) {
    if (seenFiles.insert({entry.st_dev, entry.st_ino}).second)
      walk.files.push_back({path, static_cast<std::int64_t>(entry.st_size), MtimeNs(entry)});
  };
  while (!stop.stop_requested()) {
    if (pending.empty() && !linkedFolders.empty()) {
      pending.push_back(std::move(linkedFolders.front()));
      linkedFolders.erase(linkedFolders.begin());
    }
    if (pending.empty()) break;
    const std::string folder = std::move(pending.back());
    pending.pop_back();
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      if (folder == root) walk.incomplete = true;
      continue;
    }
    if (!seenFolders.insert({st.st_dev, st.st_ino}).second) continue;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
      ++walk.failed;
      if (ec != std::errc::permission_denied) walk.incomplete = true;
      engine::Log::Warning("Music library: cannot read the folder " + folder + ": " + ec.message());
      continue;
    }
    // The listing's own entry types save a look-up per entry; only links are looked through.
    std::vector<std::pair<std::string, bool>> names;  // name, a symbolic link
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
      std::string name = it->path().filename().string();
      std::error_code typeError;
      if (!name.empty() && name.front() != '.') names.emplace_back(std::move(name), it->is_symlink(typeError));
    }
    if (ec) {
      ++walk.failed;
      walk.incomplete = true;
      engine::Log::Warning("Music library: the folder " + folder + " broke off while read: " + ec.message());
      continue;
    }
    walk.listed.insert(folder);
    std::sort(names.begin(), names.end());
    std::vector<std::string> subfolders;
    for (const auto& [name, linked] : names) {
      const std::string path = folder == "/" ? "/" + name : folder + "/" + name;
      struct stat entry {};
      if (::stat(path.c_str(), &entry) != 0) continue;  // gone or dangling
      if (S_ISDIR(entry.st_mode))
        (linked ? linkedFolders : subfolders).push_back(path);
      else if (S_ISREG(entry.st_mode) && LibraryScanner::IsAudioFile(path))
        linked ? linkedFiles.push_back(path) : addFile(path, entry);
    }
    // Reversed, so the folders are taken from the stack in name order.
    pending.insert(pending.end(), subfolders.rbegin(), subfolders.rend());
  }
  for (const std::string& path : linkedFiles) {
    struct stat entry {};
    if (::stat(path.c_str(), &entry) == 0) addFile(path, entry);
  }
}

// A file's folder was listed without it, or the folder itself is gone from a listed folder.
bool Gone(const std::string& path, const Walk& walk) {
  std::string folder = Parent(path);
  if (walk.listed.contains(folder)) return true;
  struct stat st {};
  while (::lstat(folder.c_str(), &st) != 0 && errno == ENOENT) {
    const std::string up = Parent(folder);
    if (walk.listed.contains(up)) return true;
    if (up == folder) break;
    folder = up;
  }
  return false;
}

LibraryTrack ReadTrack(const FoundFile& file, std::int64_t now) {
  const engine::TrackTags tags = engine::ReadTrackTags(file.path);
  LibraryTrack track;
  track.path = file.path;
  track.title = DisplayText(tags.title);
  if (track.title.empty()) track.title = DisplayText(fs::path(file.path).stem().string());
  track.artist = DisplayText(tags.artist);
  track.album = DisplayText(tags.album);
  track.genre = DisplayText(tags.genre);
  track.key = DisplayText(tags.key);
  track.year = tags.year;
  track.durationSeconds = tags.durationSeconds;
  track.bpm = tags.bpm;
  track.hasCover = tags.hasCover;
  track.tagsRead = tags.readable;
  track.size = file.size;
  track.mtimeNs = file.mtimeNs;
  track.addedAt = now;
  return track;
}

}  // namespace

bool LibraryScanner::IsAudioFile(const std::string& path) {
  static constexpr std::string_view kExtensions[] = {".mp3", ".wav", ".flac", ".ogg", ".oga", ".opus", ".m4a"};
  return std::any_of(std::begin(kExtensions), std::end(kExtensions),
                     [&](std::string_view ext) { return path.ends_with(ext); });
}

bool LibraryScanner::IsPlayable(const std::string& path) { return IsAudioFile(path) && !path.ends_with(".m4a"); }

ScanResult LibraryScanner::Scan(const std::vector<std::string>& roots, std::stop_token stop, const Progress& progress) {
  ScanResult result;
  auto stamps = db_.Stamps();
  std::set<std::pair<dev_t, ino_t>> seenFolders, seenFiles;
  std::vector<std::string> cleanRoots;
  std::vector<Walk> walks;
  std::int64_t total = 0;
  for (const std::string& given : roots) {
    std::error_code ec;
    const std::string root = TrimSlashes(fs::absolute(given, ec).lexically_normal().string());
    if (ec || root.empty()) continue;
    cleanRoots.push_back(root);
    walks.emplace_back();
    WalkRoot(root, stop, walks.back(), seenFolders, seenFiles);
    total += static_cast<std::int64_t>(walks.back().files.size());
    result.failed += walks.back().failed;
  }
  result.files = total;
  if (progress) progress(0, total);

  const std::int64_t now = std::time(nullptr);
  std::unordered_set<std::string> present;
  std::int64_t done = 0;
  std::vector<const FoundFile*> toRead;
  std::vector<bool> isNew;
  for (const Walk& walk : walks)
    for (const FoundFile& file : walk.files) {
      present.insert(file.path);
      const auto known = stamps.find(file.path);
      if (known != stamps.end() && known->second.size == file.size && known->second.mtimeNs == file.mtimeNs) {
        ++result.unchanged, ++done;
      } else {
        toRead.push_back(&file);
        isNew.push_back(known == stamps.end());
      }
    }
  if (progress) progress(done, total);

  // Tags are read on a few threads at once, running ahead of this thread, which owns the
  // connection and stores the tracks in file order, a batch per transaction, and reads files too
  // whenever its next batch is not read yet. Every claimed file is marked ready, read or (once a
  // stop is asked for) skipped, so the wait below always ends.
  const std::size_t count = toRead.size();
  std::vector<LibraryTrack> tracks(count);
  std::unique_ptr<std::atomic<bool>[]> ready(new std::atomic<bool>[count]);
  for (std::size_t i = 0; i < count; ++i) ready[i].store(false, std::memory_order_relaxed);
  std::atomic<std::size_t> next{0};
  // Reads the next unclaimed file; false when every file is claimed.
  const auto readOne = [&] {
    const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
    if (i >= count) return false;
    if (!stop.stop_requested()) tracks[i] = ReadTrack(*toRead[i], now);
    // A file TagLib cannot parse is still a track, unless it cannot be read at all.
    if (!tracks[i].tagsRead && ::access(toRead[i]->path.c_str(), R_OK) != 0) tracks[i].path.clear();
    ready[i].store(true, std::memory_order_release);
    ready[i].notify_one();
    return true;
  };
  const auto reader = [&] {
    while (readOne()) {
    }
  };
  {
    const std::size_t readers = std::clamp<std::size_t>(UsableCores() - 1, 1, kMaxReaders);
    std::vector<std::jthread> pool;
    for (std::size_t k = 0; k < readers && k < count; ++k) pool.emplace_back(reader);
    for (std::size_t begin = 0; begin < count && !stop.stop_requested(); begin += kBatchFiles) {
      const std::size_t end = std::min(begin + kBatchFiles, count);
      for (std::size_t i = begin; i < end; ++i)
        while (!ready[i].load(std::memory_order_acquire))
          if (!readOne()) ready[i].wait(false, std::memory_order_acquire);
      if (stop.stop_requested()) break;
      engine::SqlTransaction transaction(db_.Sql());
      bool ok = transaction.active();
      for (std::size_t i = begin; i < end; ++i) {
        if (!tracks[i].path.empty()) {
          ok = ok && db_.Upsert(tracks[i]);
        } else if (!stop.stop_requested()) {
          ++result.failed;
          engine::Log::Warning("Music library: cannot read " + toRead[i]->path);
        }
      }
      if (ok && transaction.Commit()) {
        for (std::size_t i = begin; i < end; ++i)
          if (!tracks[i].path.empty()) ++(isNew[i] ? result.added : result.updated);
      } else {
        result.stored = false;
        engine::Log::Error("Music library: cannot store " + std::to_string(end - begin) +
                           " tracks: " + db_.Sql().Message());
      }
      for (std::size_t i = begin; i < end; ++i) tracks[i] = {};
      done += static_cast<std::int64_t>(end - begin);
      if (progress) progress(done, total);
    }
  }  // the readers are joined here
  if (stop.stop_requested()) {
    result.cancelled = true;
    return result;
  }

  engine::SqlTransaction transaction(db_.Sql());
  for (std::size_t r = 0; r < cleanRoots.size(); ++r) {
    if (walks[r].incomplete) {
      engine::Log::Warning("Music library: " + cleanRoots[r] + " was not read to its end; its tracks are kept");
      continue;
    }
    for (const auto& [path, stamp] : stamps)
      if (Under(path, cleanRoots[r]) && !present.contains(path) && Gone(path, walks[r]) && db_.Remove(stamp.id))
        result.removed += db_.Sql().Changes();
  }
  if (result.removed > 0 && !transaction.Commit()) {
    result.stored = false;
    result.removed = 0;
    engine::Log::Error("Music library: cannot remove the tracks that are gone: " + transaction.failure());
  }
  return result;
}

}  // namespace media
