/*
 * Keeps one process-wide list of recorded clips and their open journal files. It refers to the
 * clips weakly, so Add, Find and Unsaved first sweep out the takes whose clip has died. The list
 * owns the descriptors, so an entry's file is closed before the entry is dropped.
 */
#include "media/recorded_takes.h"

#include <unistd.h>

#include <algorithm>

namespace media {
namespace {

std::vector<RecordedTakes::Take>& Takes() {
  static std::vector<RecordedTakes::Take> takes;
  return takes;
}

// Takes whose clip is gone: the file stays on disk, unlocked, for the next start.
void Sweep() {
  auto& takes = Takes();
  std::erase_if(takes, [](RecordedTakes::Take& t) {
    if (!t.clip.expired()) return false;
    ::close(t.fd);
    return true;
  });
}

std::vector<RecordedTakes::Take>::iterator At(const engine::SoundClip* clip) {
  auto& takes = Takes();
  return std::find_if(takes.begin(), takes.end(), [clip](const RecordedTakes::Take& t) {
    // An expired clip locks to null, so without the first test a null `clip` would match a dead
    // take.
    return !t.clip.expired() && t.clip.lock().get() == clip;
  });
}

}  // namespace

void RecordedTakes::Add(const engine::SoundClipPtr& clip, std::string path, int fd) {
  Sweep();
  Takes().push_back({clip, std::move(path), fd});
}

const RecordedTakes::Take* RecordedTakes::Find(const engine::SoundClip* clip) {
  Sweep();
  const auto it = At(clip);
  // The pointer leads into the vector: use it before the next call that adds or removes a take.
  return it == Takes().end() ? nullptr : &*it;
}

void RecordedTakes::Saved(const engine::SoundClip* clip) {
  const auto it = At(clip);
  if (it == Takes().end()) return;
  ::close(it->fd);
  Takes().erase(it);
}

void RecordedTakes::Discard(const engine::SoundClip* clip) {
  const auto it = At(clip);
  if (it == Takes().end()) return;
  ::unlink(it->path.c_str());
  ::close(it->fd);
  Takes().erase(it);
}

std::vector<engine::SoundClipPtr> RecordedTakes::Unsaved() {
  Sweep();
  std::vector<engine::SoundClipPtr> clips;
  for (const Take& t : Takes()) clips.push_back(t.clip.lock());
  return clips;
}

void RecordedTakes::Clear() {
  for (Take& t : Takes()) ::close(t.fd);
  Takes().clear();
}

}  // namespace media
