// Fetching and parsing the three records of the service.
#include <charconv>
#include <optional>

#include "engine/core/log.h"
#include "engine/web/url_encoding.h"
#include "media/soundcloud_client.h"
#include "media/soundcloud_markers.h"
#include "media/soundcloud_user.h"

namespace media {
namespace {

// Thrown by Integer and Flag and caught in the track and user Parse methods, so one bad number or
// flag discards that whole record.
struct ParseError {};

std::int64_t Integer(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The entire text must be the number: "42" passes, while "", " 42", "42}" and a value beyond 64
  // bits throw. Substring returns empty for a missing field, so a missing number ends here too.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) throw ParseError{};
  return value;
}

bool Flag(std::string_view text) {
  if (text == "true") return true;
  if (text == "false") return false;
  throw ParseError{};
}

std::string Api(const std::string& path) { return SoundCloudClient::Request()->settings().apiHost + path; }

std::string ClientIdQuery() {
  return "client_id=" + engine::UrlEncode(SoundCloudClient::Request()->settings().clientId);
}

}  // namespace

const SoundCloudTrack SoundCloudTrack::EmptyTrack{};
const SoundCloudPlaylist SoundCloudPlaylist::EmptyPlaylist{};
const SoundCloudUser SoundCloudUser::EmptyUser{};

SoundCloudTrack SoundCloudTrack::Parse(std::string_view json) {
  try {
    SoundCloudTrack t;
    // Markers leave out the key's opening quote, so the first key with that ending is taken.
    // Numbers and flags must be followed by a comma: "id":42, gives 42.
    t.Id = Integer(Substring(json, "id\":", ","));
    t.Length = Integer(Substring(json, "duration\":", ","));
    t.IsStreamable = Flag(Substring(json, "streamable\":", ","));
    t.IsDownloadable = Flag(Substring(json, "downloadable\":", ","));
    // Unlike the numbers and flags above, a missing text field does not fail the record; it stays
    // empty.
    t.Genre = Substring(json, "genre\":\"", "\"");
    t.Name = Substring(json, "title\":\"", "\"");
    t.waveformUrl = Substring(json, "waveform_url\":\"", "\"");
    t.streamUrl = Substring(json, "stream_url\":\"", "\"");
    t.downloadUrl = Substring(json, "download_url\":\"", "\"");
    return t;
  } catch (const ParseError&) {
    engine::Log::Warning("song parsing error");
    return EmptyTrack;
  }
}

SoundCloudTrack SoundCloudTrack::GetTrack(std::int64_t id) {
  const std::string body =
      SoundCloudClient::Request()->GetRequest(Api("/tracks/" + std::to_string(id)), ClientIdQuery());
  // GetRequest returns an empty string for a failed request, so this covers a network error as
  // well as an unknown id.
  if (body.empty()) {
    engine::Log::Error("Song does not exist");
    return EmptyTrack;
  }
  return Parse(body);
}

std::string SoundCloudTrack::GetStreamUrl() const { return SoundCloudClient::Request()->GetStreamUrl(streamUrl); }

std::shared_ptr<SoundCloudStream> SoundCloudTrack::GetAudioStream() const {
  // This only warns; the stream is still attempted.
  if (!IsStreamable) engine::Log::Warning("Track not streamable");
  const std::string media = GetStreamUrl();
  // The track keeps a reference to its latest stream while the caller shares it; another call
  // replaces the kept one.
  stream_ = media.empty() ? SoundCloudStream::Failed("the track has no stream address")
                          : SoundCloudStream::Start(media, Name, SoundCloudClient::Request()->settings());
  return stream_;
}

std::vector<SoundCloudTrack> SoundCloudPlaylist::ParseTracks(std::string_view json) {
  std::vector<SoundCloudTrack> tracks;
  // Each piece runs from just after a track's "kind" key to its "monetization_model" key. The
  // fields Parse reads must lie between them, and an entry without the closing marker ends the
  // scan.
  for (const std::string& piece : Substrings(json, "{\"kind\"", "monetization_model"))
    tracks.push_back(SoundCloudTrack::Parse(piece));
  return tracks;
}

SoundCloudPlaylist SoundCloudPlaylist::Parse(std::string_view json) {
  SoundCloudPlaylist p;
  // The title comes from the playlist's address rather than a title field: sets/my-first-mix"
  // becomes "my first mix".
  p.Title = Substring(json, "sets/", "\"");
  for (char& c : p.Title)
    if (c == '-') c = ' ';
  p.Tracks = ParseTracks(Substring(json, "\"tracks\":[", "]"));
  return p;
}

SoundCloudPlaylist SoundCloudPlaylist::GetPlaylist(std::int64_t id) {
  const std::string body =
      SoundCloudClient::Request()->GetRequest(Api("/playlists/" + std::to_string(id)), ClientIdQuery());
  if (body.empty()) {
    engine::Log::Error("Playlist does not exist");
    return EmptyPlaylist;
  }
  return Parse(body);
}

SoundCloudUser SoundCloudUser::Parse(const std::array<std::string, 3>& texts) {
  try {
    // The order of `texts` is fixed: profile, track list, playlist list. GetUser and Me must fill
    // it that way.
    const std::string& profile = texts[0];
    SoundCloudUser u;
    u.FullName = Substring(profile, "username\":\"", "\"");
    u.ProfileUrl = Substring(profile, "uri\":\"", "\"");
    u.AvatarUrl = Substring(profile, "avatar_url\":\"", "\"");
    u.Country = Substring(profile, "country\":\"", "\"");
    u.Description = Substring(profile, "description\":\"", "\"");
    u.City = Substring(profile, "city\":\"", "\"");
    u.FollowersCount = Integer(Substring(profile, "followers_count\":", ","));
    u.FollowingsCount = Integer(Substring(profile, "followings_count\":", ","));
    // The count decides whether the list is read at all: at 0 texts[1] is ignored. A missing count
    // throws and gives EmptyUser, whereas an empty list answer merely leaves Tracks empty.
    if (Integer(Substring(profile, "track_count\":", ",")) > 0) u.Tracks = SoundCloudPlaylist::ParseTracks(texts[1]);
    if (Integer(Substring(profile, "playlist_count\":", ",")) > 0) {
      for (const std::string& piece : Substrings(texts[2], "{\"duration", "},\"embeddable_by"))
        u.Playlists.push_back(SoundCloudPlaylist::Parse(piece));
    }
    return u;
  } catch (const ParseError&) {
    engine::Log::Error("user parsing error");
    return EmptyUser;
  }
}

SoundCloudUser SoundCloudUser::GetUser(std::int64_t id) {
  auto request = SoundCloudClient::Request();
  const std::string base = Api("/users/" + std::to_string(id));
  // Braced initialisers are evaluated left to right, so the three blocking requests run in the
  // order Parse expects. If the profile request fails, its empty text makes Integer throw and the
  // result is EmptyUser.
  return Parse({request->GetRequest(base, ClientIdQuery()), request->GetRequest(base + "/tracks", ClientIdQuery()),
                request->GetRequest(base + "/playlists", ClientIdQuery())});
}

SoundCloudUser SoundCloudUser::Me() {
  const std::string token = SoundCloudClient::AccessToken();
  if (token.empty()) {
    engine::Log::Warning("SoundCloud: nobody is signed in; nothing was asked");
    return EmptyUser;
  }
  auto request = SoundCloudClient::Request();
  // These calls identify the user by the token in the Authorization header, so no client_id query
  // is added. The token was copied once above, so all three use the same one even if it changes
  // meanwhile.
  return Parse({request->GetRequest(Api("/me"), {}, token), request->GetRequest(Api("/me/tracks"), {}, token),
                request->GetRequest(Api("/me/playlists"), {}, token)});
}

}  // namespace media
