#pragma once
// A minimal deck console for the console test suites (transport, library, playlists, and any
// turntable test that wants the full deck panel). It builds:
//   "UI Root" (SoundPack, MainControl) with "MainBackground" (a 1280 x 720 sprite), "CrossFade"
//   (slider at 0.5), the two deck panels, "PresetBtn", "SynhBtn", "AutomixBtn", a pad row "Pads"
//   and a WatchControl on "Watch".
//   Deck panel "RightDeck"/"LeftDeck": child 0 the platter "RightDisk"/"LeftDisk" (voice and
//   DiskControl), child 1 the needle, child 2 the transport group ("PlayBtn" first, then
//   "StopBtn", "PrevBtn", "NextBtn", "LoopBtn"), child 3 the playlist panel
//   "RightPlaylist"/"LeftPlaylist" whose first child is the scroll view and its first child the
//   entry grid.
// The data folder is a temporary one with tiny generated WAV songs in "Snd/preset4" ...
// "Snd/preset15" (named "p<preset>-song<i>") and "Snd/Oneshots"; the settings store is a
// temporary file. No audio device: voices keep their state on the main thread. The web system
// runs, so device-file loads work on files the test writes with WriteFile/WriteWav.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "console/buttons_control.h"
#include "console/disk_control.h"
#include "console/main_control.h"
#include "console/pad_sample.h"
#include "console/playlist.h"
#include "console/sound_pack.h"
#include "console/track_control.h"
#include "console/watch_control.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/ui/slider.h"
#include "support/world.h"

namespace testing_support {

// A pad as the preset button sees it.
class TestPad : public engine::Component, public console::PadSample {
 public:
  int padNum = 0;
  int PadNum() const override { return padNum; }
};

struct ConsoleDeck {
  engine::Node* panel = nullptr;
  engine::Node* disk = nullptr;
  console::DiskControl* control = nullptr;
  engine::AudioVoice* voice = nullptr;
  console::ButtonsControl* play = nullptr;
  console::ButtonsControl* stop = nullptr;
  console::ButtonsControl* prev = nullptr;
  console::ButtonsControl* next = nullptr;
  console::ButtonsControl* loop = nullptr;
  engine::Node* playlistPanel = nullptr;
  console::Playlist* playlist = nullptr;
  engine::Node* grid = nullptr;

  std::vector<console::TrackControl*> Entries() const { return console::MainControl::Entries(grid); }
  // Name of the clip on the deck's voice ("" when none).
  std::string ClipName() const;
};

struct ConsoleOptions {
  // Songs per preset folder, presets 1 ... 12.
  std::array<int, 12> presetSongs{6, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};
  int padSamples = 3;
  double songSeconds = 0.25;
};

class ConsoleWorld : public World {
 public:
  explicit ConsoleWorld(ConsoleOptions options = {});
  ~ConsoleWorld();

  // Builds and loads the scene, then steps one frame so that every Start has run.
  void Build();

  // Files outside the data folder, for device-file loads; returns the full path.
  std::string WriteFile(const std::string& name, const std::string& bytes);
  std::string WriteWav(const std::string& name, double seconds);
  static std::string WavBytes(double seconds, int rate = 8000);

  // Log lines of warning level or above since construction (or the last clear). Lines may come
  // from worker threads (fetches, decoders), so they are kept under a lock.
  std::vector<std::string> Warnings() const;
  void ClearWarnings();

  console::SoundPack* pack = nullptr;
  console::MainControl* main = nullptr;
  engine::Slider* crossFade = nullptr;
  console::ButtonsControl* preset = nullptr;
  console::ButtonsControl* synh = nullptr;
  console::ButtonsControl* automix = nullptr;
  console::WatchControl* watch = nullptr;
  engine::Node* pads = nullptr;
  ConsoleDeck right, left;

  const ConsoleOptions options;

 private:
  void BuildDeck(engine::Node& uiRoot, ConsoleDeck& deck, bool isLeft);
  std::string folder_;
  std::string previousDataPath_;
};

}  // namespace testing_support
