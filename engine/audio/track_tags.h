#pragma once
// What an audio file says about itself in its tags (ID3, Vorbis comments, RIFF INFO, MP4 atoms),
// read with TagLib without decoding the audio. Texts are UTF-8 as the tags hold them; a file
// without tags reads as empty fields with `readable` still true. Any thread; the file is only read.
#include <string>

namespace engine {

struct TrackTags {
  bool readable = false;  // TagLib could open and parse the file
  std::string title, artist, album, genre, key;
  int year = 0;
  double durationSeconds = 0.0;
  double bpm = 0.0;  // 0 when the file has no tempo tag
  bool hasCover = false;
};

TrackTags ReadTrackTags(const std::string& path);

}  // namespace engine
