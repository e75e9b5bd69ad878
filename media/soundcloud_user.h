#pragma once
// A user of the service with their tracks and playlists.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "media/soundcloud_playlist.h"

namespace media {

class SoundCloudUser {
 public:
  std::string FullName, Country, City, Description, AvatarUrl, ProfileUrl;
  std::int64_t FollowersCount = 0, FollowingsCount = 0;
  std::vector<SoundCloudTrack> Tracks;
  std::vector<SoundCloudPlaylist> Playlists;

  static const SoundCloudUser EmptyUser;

  // Profile, tracks and playlists: three requests in this order.
  static SoundCloudUser GetUser(std::int64_t id);
  // The signed-in user; without a token nothing is sent and EmptyUser comes back with a warning.
  static SoundCloudUser Me();
  // profile, tracks, playlists; EmptyUser and the error "user parsing error" when they do not parse.
  static SoundCloudUser Parse(const std::array<std::string, 3>& texts);

  bool operator==(const SoundCloudUser& other) const = default;
};

}  // namespace media
