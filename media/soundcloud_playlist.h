#pragma once
// A playlist (a "set") of the service: its title and tracks.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "media/soundcloud_track.h"

namespace media {

class SoundCloudPlaylist {
 public:
  std::string Title;
  std::vector<SoundCloudTrack> Tracks;
  std::size_t Length() const { return Tracks.size(); }

  static const SoundCloudPlaylist EmptyPlaylist;

  // "Playlist does not exist" and EmptyPlaylist when the answer is empty or the request fails.
  static SoundCloudPlaylist GetPlaylist(std::int64_t id);
  // EmptyPlaylist and the error "playlist parsing error" when the answer does not parse.
  static SoundCloudPlaylist Parse(std::string_view json);
  // The tracks of a list answer, a failed one empty in its slot.
  static std::vector<SoundCloudTrack> ParseTracks(std::string_view json);

  bool operator==(const SoundCloudPlaylist& other) const = default;
};

}  // namespace media
