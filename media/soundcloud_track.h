#pragma once
// A track of the service, read from its JSON answer by markers. Fetching blocks (worker threads,
// tools); parsing is pure.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "media/soundcloud_stream.h"

namespace media {

class SoundCloudTrack {
 public:
  std::int64_t Id = 0;
  std::int64_t Length = 0;  // the service's "duration", in milliseconds
  bool IsStreamable = false;
  bool IsDownloadable = false;
  std::string Name;
  std::string Genre;
  std::string streamUrl;
  std::string downloadUrl;
  std::string waveformUrl;

  static const SoundCloudTrack EmptyTrack;

  // "Song does not exist" and EmptyTrack when the answer is empty or the request fails.
  static SoundCloudTrack GetTrack(std::int64_t id);
  // EmptyTrack and the warning "song parsing error" when a field does not convert.
  static SoundCloudTrack Parse(std::string_view json);

  const std::string& GetDownloadUrl() const { return downloadUrl; }
  const std::string& GetWaveformUrl() const { return waveformUrl; }
  // Resolves the stream address on every call (one request).
  std::string GetStreamUrl() const;
  // Starts the track's audio; the track keeps the download alive.
  std::shared_ptr<SoundCloudStream> GetAudioStream() const;

  bool operator==(const SoundCloudTrack& other) const = default;

 private:
  mutable std::shared_ptr<SoundCloudStream> stream_;
};

}  // namespace media
