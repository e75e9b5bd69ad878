#pragma once
// The twelve packaged preset folders and the pad samples folder: what each holds and how its files are named.
#include <array>
#include <string>
#include <vector>

#include "genre_style.h"

namespace demo_packs {

struct PackInfo {
  std::string folder;  // under the data folder, e.g. "Snd/preset4"
  Genre genre;
  int bpm;
  int homeKey;                        // pitch class the pack's keys are built around
  std::array<std::string, 6> titles;  // in file-name order
};

class PackCatalog {
 public:
  static const std::vector<PackInfo>& Packs();
  static constexpr const char* kOneshotFolder = "Snd/Oneshots";
  // "<title> <bpm>", the file stem and so the name the playlists show.
  static std::string TrackStem(const PackInfo& pack, int track);
  // Pitch class of a track: the home key, its fifth and its fourth in turn, so that neighbours mix in key.
  static int TrackKey(const PackInfo& pack, int track);
};

}  // namespace demo_packs
