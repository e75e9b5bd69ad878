#pragma once
// One pass over the music folders that brings the library up to date: new files and files whose
// size or modification time changed get their tags read, files that are gone leave the index,
// everything else is not opened at all. Folders are only read. Symbolic links are followed once
// (a loop or a second way to the same file is skipped), hidden entries (".name") are left out, and
// a folder that cannot be listed keeps its tracks: only a folder that was listed, or one that is
// gone from a listed folder, loses them. Runs on the calling thread (the indexer's worker) and
// stops early when `stop` is requested, keeping what it stored so far.
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "media/library/library_database.h"

namespace media {

struct ScanResult {
  std::int64_t files = 0;  // audio files found
  std::int64_t added = 0, updated = 0, removed = 0, unchanged = 0;
  std::int64_t failed = 0;  // files or folders that could not be read
  bool cancelled = false;
  bool stored = true;  // false when a write to the index failed
};

class LibraryScanner {
 public:
  explicit LibraryScanner(LibraryDatabase& db) : db_(db) {}

  // Called after each file that was looked at: files done, files found.
  using Progress = std::function<void(std::int64_t done, std::int64_t total)>;
  ScanResult Scan(const std::vector<std::string>& roots, std::stop_token stop = {}, const Progress& progress = {});

  // The files indexed: names ending in ".mp3", ".wav", ".flac", ".ogg", ".oga", ".opus" or ".m4a".
  static bool IsAudioFile(const std::string& path);
  // The indexed files a deck plays: all but M4A, which no decoder here reads.
  static bool IsPlayable(const std::string& path);

 private:
  LibraryDatabase& db_;
};

}  // namespace media
