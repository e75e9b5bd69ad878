/*
 * Decodes a list of audio files on worker threads and hands back the clips in list order. Each
 * worker claims the next index from a shared counter and writes only that index's result, so the
 * results need no lock. A count of finished files feeds progress polling, and Take joins the
 * workers before it reads the results.
 */
#include "engine/audio/clip_folder_load.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/audio/audio_decoder.h"
#include "engine/core/log.h"
#include "engine/core/thread_priority.h"

namespace engine {
namespace {

bool ReadFile(const std::string& path, std::vector<unsigned char>& out) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  out.resize(static_cast<size_t>(size));
  in.seekg(0);
  // An empty file counts as read, which leaves the verdict on it to the decoder.
  return out.empty() || static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), size));
}

std::vector<ResourceEntry> AudioFiles(std::vector<ResourceEntry> entries) {
  std::erase_if(entries,
                [](const ResourceEntry& e) { return AudioTypeFromExtension(e.fileName) == AudioType::Unknown; });
  return entries;
}

}  // namespace

std::vector<SoundClipPtr> LoadAllClips(const std::string& folder, int workers) {
  ClipFolderLoad load(folder, workers, ClipFolderLoad::Priority::Normal);
  return load.Take();
}

ClipFolderLoad::ClipFolderLoad(const std::string& folder, int workers, Priority priority)
    : ClipFolderLoad(AudioFiles(Resources::List(folder)), workers, priority) {}

ClipFolderLoad::ClipFolderLoad(std::vector<ResourceEntry> files, int workers, Priority priority)
    : files_(std::move(files)) {
  results_.resize(files_.size());
  if (files_.empty()) return;
  // hardware_concurrency may return 0 when the number is unknown, hence the floor of 1.
  size_t n = workers > 0 ? static_cast<size_t>(workers) : std::max(1u, std::thread::hardware_concurrency());
  // Asking for 8 workers with 3 files starts 3.
  n = std::min(n, files_.size());
  // The workers hold back until all of them exist: a decoder sizing its clip's storage holds the
  // memory map while the kernel fills the pages, and the next thread's stack would wait for it.
  try {
    for (size_t i = 0; i < n; ++i)
      workers_.emplace_back([this, priority] {
        if (priority == Priority::Background) LowerThisThreadsPriority();
        started_.wait(false);
        Work();
      });
  } catch (const std::system_error& e) {
    // Threads that did start are kept and share out the whole list through next_.
    Log::Warning(std::string("Clip loader could not start every worker: ") + e.what());
  }
  started_.store(true);
  started_.notify_all();
  if (workers_.empty()) Work();  // decode on this thread instead
}

ClipFolderLoad::~ClipFolderLoad() {
  // Workers look at the flag between files, so the join lasts at most as long as the files in
  // hand.
  cancel_.store(true);
  for (auto& t : workers_)
    if (t.joinable()) t.join();
}

void ClipFolderLoad::Work() {
  std::vector<unsigned char> bytes;
  for (;;) {
    if (cancel_.load(std::memory_order_relaxed)) return;
    // The atomic increment gives each index to one worker; a worker that draws an index past the
    // end is finished.
    const size_t i = next_.fetch_add(1);
    if (i >= files_.size()) return;
    const ResourceEntry& file = files_[i];
    Result& result = results_[i];
    if (!ReadFile(file.fullPath, bytes)) {
      result.error = "cannot read the file";
    } else {
      DecodedAudio decoded = DecodeAudio(bytes, AudioTypeFromExtension(file.fileName), file.name);
      result.clip = std::move(decoded.clip);
      result.error = std::move(decoded.error);
    }
    // Failed files count too, or isDone would never turn true. The release pairs with the acquire
    // there, making the results visible to a thread that sees the full count.
    finished_.fetch_add(1, std::memory_order_release);
  }
}

bool ClipFolderLoad::isDone() const { return finished_.load(std::memory_order_acquire) >= files_.size(); }

float ClipFolderLoad::progress() const {
  // An empty list reads as complete and avoids 0 / 0; 3 of 12 files give 0.25.
  return files_.empty() ? 1.0f : float(finished_.load(std::memory_order_acquire)) / float(files_.size());
}

void ClipFolderLoad::Wait() {
  for (auto& t : workers_)
    if (t.joinable()) t.join();
}

std::vector<SoundClipPtr> ClipFolderLoad::Take() {
  Wait();
  std::vector<SoundClipPtr> clips;
  // The first call moves the clips out, so later ones return an empty list.
  if (taken_) return clips;
  taken_ = true;
  clips.reserve(results_.size());
  for (size_t i = 0; i < results_.size(); ++i) {
    if (results_[i].clip)
      clips.push_back(std::move(results_[i].clip));
    else
      Log::Warning("Audio file " + files_[i].fileName + " not loaded: " + results_[i].error);
  }
  return clips;
}

}  // namespace engine
