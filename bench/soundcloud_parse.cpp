// Parsing a user's answer with 1,000 tracks (about 2 MB of JSON) by markers, and twice that.
// Goals: 1,000 tracks in at most 6 ms, and twice the input in at most 2.2 times the time.
// Exits 1 when a goal is missed. Median of several runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "media/soundcloud_user.h"

namespace {

std::string Description() {
  std::string text;
  while (text.size() < 1500)
    text += "Recorded live at the warehouse, a long deep house set with vocals and dub echoes. ";
  return text;
}

std::string Track(int id) {
  // A track as the service sends it, with the long fields that make real answers heavy.
  return "{\"kind\":\"track\",\"id\":" + std::to_string(id) +
         ",\"created_at\":\"2024/01/01 10:00:00 +0000\",\"duration\":214000,\"commentable\":true,"
         "\"description\":\"" +
         Description() +
         "\",\"streamable\":true,\"downloadable\":false,\"genre\":\"House\",\"tag_list\":\"deep house\","
         "\"title\":\"Track " +
         std::to_string(id) + "\",\"waveform_url\":\"https://w1.sndcdn.com/abc" + std::to_string(id) +
         ".png\",\"stream_url\":\"https://api.soundcloud.com/tracks/" + std::to_string(id) +
         "/stream\",\"download_url\":\"\",\"user\":{\"id\":5,\"username\":\"dj\"},"
         "\"monetization_model\":\"NOT_APPLICABLE\",\"policy\":\"ALLOW\"}";
}

std::array<std::string, 3> User(int tracks) {
  std::string list = "[";
  for (int i = 0; i < tracks; ++i) list += (i ? "," : "") + Track(i + 1);
  list += "]";
  const std::string profile =
      "{\"username\":\"dj\",\"uri\":\"https://api.soundcloud.com/users/5\",\"avatar_url\":\"a\",\"country\":\"DE\","
      "\"description\":\"d\",\"city\":\"Berlin\",\"followers_count\":5,\"followings_count\":6,\"track_count\":" +
      std::to_string(tracks) + ",\"playlist_count\":0,\"end\":0}";
  return {profile, list, "[]"};
}

double MedianMs(const std::array<std::string, 3>& texts, std::size_t expected) {
  std::vector<double> ms;
  for (int r = 0; r < 9; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    const auto user = media::SoundCloudUser::Parse(texts);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    if (user.Tracks.size() != expected) return -1;
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

}  // namespace

int main() {
  engine::Log::SetEchoToStderr(false);
  const auto one = User(1000), two = User(2000);
  const double oneMs = MedianMs(one, 1000), twoMs = MedianMs(two, 2000);
  if (oneMs < 0 || twoMs < 0) {
    std::printf("soundcloud_parse: the tracks did not parse\n");
    return 1;
  }
  const double ratio = twoMs / oneMs;
  std::printf(
      "soundcloud_parse: 1,000 tracks (%.1f MB) %.2f ms (goal <= 6), 2,000 tracks %.2f ms, ratio %.2f "
      "(goal <= 2.2)\n",
      double(one[1].size()) / 1e6, oneMs, twoMs, ratio);
  return oneMs <= 6 && ratio <= 2.2 ? 0 : 1;
}
