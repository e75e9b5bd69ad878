// The marker cutters and the record parsers: pure functions on the service's JSON text.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "media/soundcloud_markers.h"
#include "media/soundcloud_user.h"
#include "support/soundcloud_mock.h"

namespace {

using media::SoundCloudPlaylist;
using media::SoundCloudTrack;
using media::SoundCloudUser;
using testing_support::SoundCloudMock;

// Checks text cutting by markers first, then the Parse functions that turn the service's JSON into
// tracks, playlists and users. Substring returns what lies between a left marker and the next
// right one, and Substrings repeats that along the text. Parse reports failure through its result:
// a record that cannot be read equals the type's Empty value. No server is involved; sample tracks
// come from SoundCloudMock::TrackJson, and the playlist and user texts are built around them.
TEST(SoundCloudMarkersTest, CutBetweenTheFirstMarkers) {
  engine::Log::SetEchoToStderr(false);
  struct Case {
    std::string text, left, right;
    std::size_t start;
    std::string expected;
  };
  // The search for the left marker begins at start: in "a[1]b[2]", starting at 2 passes the "[" at
  // index 1, finds the one at 5 and gives "2".
  const Case cases[] = {
      {"a[1]b[2]", "[", "]", 0, "1"},   {"a[1]b[2]", "[", "]", 2, "2"},
      {"a[1", "[", "]", 0, ""},                                     // right marker missing
      {"a1]", "[", "]", 0, ""},                                     // left marker missing
      {"ab", "", "b", 0, ""},                                       // an empty marker is never found
      {"ab", "a", "", 0, ""},           {"x[]y", "[", "]", 0, ""},  // adjacent markers: an empty value
      {"[1]", "[", "]", 99, ""},                                    // start past the end
      {"Caps[X]", "caps[", "]", 0, ""},                             // case matters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " " + c.left + " " + c.right);
    EXPECT_EQ(media::Substring(c.text, c.left, c.right, c.start), c.expected);
  }
  // The unclosed "<c" at the end adds nothing to the list.
  EXPECT_EQ(media::Substrings("<a><b><c", "<", ">"), (std::vector<std::string>{"a", "b"}));
  // The value starts after the first "<" and ends at the first ">", so the second "<" belongs to
  // it; the ">" left over opens nothing.
  EXPECT_EQ(media::Substrings("<<a>>", "<", ">"), (std::vector<std::string>{"<a"}));
  EXPECT_TRUE(media::Substrings("aaaa", "", "a").empty()) << "an empty marker ends at once";
}

TEST(SoundCloudParseTest, TrackFieldsAndTheirFailures) {
  const SoundCloudTrack t = SoundCloudTrack::Parse(SoundCloudMock::TrackJson(123, "Night Drive", "https://s/1"));
  EXPECT_EQ(t.Id, 123);
  EXPECT_EQ(t.Length, 214000);
  EXPECT_TRUE(t.IsStreamable);
  EXPECT_FALSE(t.IsDownloadable);
  EXPECT_EQ(t.Name, "Night Drive");
  EXPECT_EQ(t.Genre, "House");
  EXPECT_EQ(t.streamUrl, "https://s/1");
  EXPECT_EQ(t.GetWaveformUrl(), "https://w.example/123.png");

  // A title with an escaped quote ends at that quote, keeping the backslash.
  EXPECT_EQ(SoundCloudTrack::Parse(SoundCloudMock::TrackJson(1, "Say \\\"hi\\\"", "")).Name, "Say \\");
  // 64-bit ids parse; a null duration, an overflowing id or a missing flag give the empty track.
  EXPECT_EQ(SoundCloudTrack::Parse(SoundCloudMock::TrackJson(9007199254740993LL, "Big", "")).Id, 9007199254740993LL);
  // One unreadable field empties the whole record: 2.5 is not cut down to 2, and "yes" counts as
  // neither true nor false.
  for (const std::string& bad :
       {SoundCloudMock::TrackJson(1, "x", "", "null"), SoundCloudMock::TrackJson(1, "x", "", "2.5"),
        std::string("{\"id\":99999999999999999999,\"duration\":1,\"streamable\":true,"
                    "\"downloadable\":true,"),
        std::string("{\"id\":1,\"duration\":1,\"streamable\":yes,\"downloadable\":true,")}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(SoundCloudTrack::Parse(bad), SoundCloudTrack::EmptyTrack);
  }
}

TEST(SoundCloudParseTest, PlaylistTitleTracksAndUserCounts) {
  const std::string list = "{\"uri\":\"https://soundcloud.com/dj/sets/my-first-mix\",\"tracks\":[" +
                           SoundCloudMock::TrackJson(1, "One", "") + "," +
                           SoundCloudMock::TrackJson(2, "Two", "", "null") + "]}";
  const SoundCloudPlaylist p = SoundCloudPlaylist::Parse(list);
  // The title is taken from the last part of the uri, with dashes turned into spaces:
  // "my-first-mix" becomes "my first mix".
  EXPECT_EQ(p.Title, "my first mix");
  ASSERT_EQ(p.Length(), 2u);
  EXPECT_EQ(p.Tracks[0].Name, "One");
  EXPECT_EQ(p.Tracks[1], SoundCloudTrack::EmptyTrack) << "a failed track keeps its slot";

  auto profile = [](int tracks) {
    return "{\"username\":\"dj\",\"uri\":\"u\",\"avatar_url\":\"a\",\"country\":\"DE\",\"description\":\"d\","
           "\"city\":\"Berlin\",\"followers_count\":5,\"followings_count\":6,\"track_count\":" +
           std::to_string(tracks) + ",\"playlist_count\":0,}";
  };
  const std::string tracks = "[" + SoundCloudMock::TrackJson(1, "One", "") + "]";
  // Parse takes the profile, the track list and the playlist list as three texts; the last may be
  // empty here, as the profile counts no playlists.
  const SoundCloudUser u = SoundCloudUser::Parse({profile(1), tracks, ""});
  EXPECT_EQ(u.FullName, "dj");
  EXPECT_EQ(u.City, "Berlin");
  EXPECT_EQ(u.FollowersCount, 5);
  EXPECT_EQ(u.FollowingsCount, 6);
  EXPECT_EQ(u.Tracks.size(), 1u);
  // The same track text gave one track above, so it is the profile's count that decides whether
  // the list is read.
  EXPECT_TRUE(SoundCloudUser::Parse({profile(0), tracks, ""}).Tracks.empty()) << "a count of 0 takes no tracks";
  EXPECT_EQ(SoundCloudUser::Parse({"{}", "", ""}), SoundCloudUser::EmptyUser);
}

}  // namespace
