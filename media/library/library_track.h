#pragma once
// One file of the music library as the index keeps it. Texts are UTF-8 fit for display (control
// characters and broken sequences replaced); the path is the file's name exactly as the disk has it.
#include <cstdint>
#include <string>

namespace media {

struct LibraryTrack {
  std::int64_t id = 0;
  std::string path;
  std::string title, artist, album, genre, key;
  int year = 0;
  double durationSeconds = 0.0;
  double bpm = 0.0;  // 0: unknown
  bool hasCover = false;
  bool tagsRead = false;  // false: TagLib could not parse the file (it may still fail to play)
  std::int64_t size = 0;
  std::int64_t mtimeNs = 0;
  std::int64_t addedAt = 0;  // seconds since the epoch
};

}  // namespace media
