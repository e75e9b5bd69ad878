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
  // The tempo of the deck analysis once a deck has analysed the file, else the tag's; 0: unknown.
  double bpm = 0.0;
  bool bpmAnalysed = false;       // bpm came from the deck analysis
  double firstBeatSeconds = 0.0;  // the analysis's first beat, with bpmAnalysed
  bool hasCover = false;
  bool tagsRead = false;  // false: TagLib could not parse the file (it may still fail to play)
  std::int64_t size = 0;
  std::int64_t mtimeNs = 0;
  std::int64_t addedAt = 0;  // seconds since the epoch
};

}  // namespace media
