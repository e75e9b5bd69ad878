#pragma once
// A track's audio on its way: the media address is downloaded on a worker thread and decoded as
// MPEG once the whole body has arrived; the handle reports progress, an error, and the clip when
// it is ready. Any thread may read the handle; dropping the last handle aborts the download. The
// worker belongs to engine::BackgroundThreads, whose end at exit also stops a download that still
// receives data (a silent one ends at its stall limit).
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "engine/audio/sound_clip.h"
#include "media/soundcloud_settings.h"

namespace media {

class SoundCloudStream {
 public:
  // A body larger than this is refused rather than held in memory.
  static constexpr std::size_t kMaxBytes = 200u << 20;

  static std::shared_ptr<SoundCloudStream> Start(std::string mediaUrl, std::string name,
                                                 const SoundCloudSettings& settings);
  static std::shared_ptr<SoundCloudStream> Failed(std::string error);
  ~SoundCloudStream();

  bool isDone() const;
  std::size_t receivedBytes() const;
  std::string error() const;
  engine::SoundClipPtr clip() const;  // null until done, and after a failure
  // Blocks until done (tools and tests).
  void Wait() const;

  struct State;

 private:
  explicit SoundCloudStream(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

}  // namespace media
