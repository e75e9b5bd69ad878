#pragma once
// A deck's playlist panel ("RightPlaylist" or "LeftPlaylist"): sized and placed from the
// "MainBackground" sprite (whole pixels, integer division), it lists the deck's songs of the
// current preset, then the entries of files added to this deck. It lays itself out again whenever
// the window changes size. The panel's first child is the
// scroll view, whose first child is the entry grid. Main thread only.
#include <cstdint>

#include "console/add_track_target.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/node.h"

namespace console {

class SoundPack;

class Playlist : public engine::Component, public AddTrackTarget {
 public:
  engine::Node* bg = nullptr;              // "MainBackground", found at Start
  engine::Node* grid = nullptr;            // found at Start when not set
  engine::NodeTemplate builtInTemplate;    // a song entry (with a TrackControl and a label)
  engine::NodeTemplate addedFileTemplate;  // an added file's entry
  engine::Node* root = nullptr;            // "UI Root", found at Start when not set
  int32_t leftOrRight = 0;                 // 0 right deck, 1 left deck

  // Lays the panel out and creates the song entries (SoundPack fills its songs at Awake).
  void Start() override;
  void OnDestroy() override;

  void UpdatePlaylist();
  void UpdateGrid();
  void UpdateNames();
  void UpdateNames2();
  void CreateLoadedTrack(int32_t Num);
  // What the deck's add-track button does: an entry with MainControl's loadNum, which then
  // advances. Lets the track library add entries while no add-track button is wired.
  void AddObject() override;

  // Panel size in UI pixels: width bW / 3, height bH * 3 / 4.
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  // Finds "MainBackground", "UI Root" and the grid where they were not set.
  void Link();
  void Layout();
  SoundPack* Pack() const;
  void CreateSongEntries();
  engine::Node& CreateEntry(const engine::NodeTemplate& tmpl, int32_t numTrack);

  int width_ = 0;
  int height_ = 0;
  engine::Subscription resized_;
};

}  // namespace console
