/*
 * Moves a deck through its playlist and keeps the voice, the DiskControl flag, the play button and
 * the published state in step. NextTrack and PrevTrack choose a number, then either put a song on
 * the voice and play it or select a playlist entry. Songs alternate between the decks, even
 * positions right and odd left, so one step is two positions. In a playlist the added files follow
 * the songs, from entry L / 2 on, where L is the number of songs. Both searches call themselves,
 * and PrevTrack also calls NextTrack, under one shared depth limit.
 */
#include "console/main_control.h"

#include <algorithm>
#include <string>

#include "console/buttons_control.h"
#include "console/disk_control.h"
#include "console/sound_pack.h"
#include "console/track_control.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/resources.h"
#include "engine/store/settings_store.h"

namespace console {
namespace {

constexpr int kMaxDepth = 8;
// Numbers from here up are added files (song positions stay below).
constexpr int kAddedFileFrom = 29;

TrackControl* FindEntry(const std::vector<TrackControl*>& entries, int32_t numTrack) {
  for (TrackControl* e : entries)
    if (e->numTrack == numTrack) return e;
  return nullptr;
}

// The deck's grid selected "as a click does, twice": whatever the entry's flag was, the pair
// ends with the entry loaded and playing.
void SelectTwice(TrackControl* entry) {
  entry->OnClick();
  entry->OnClick();
}

std::vector<TrackControl*> EntriesOfPanel(const char* panelName) {
  return MainControl::Entries(MainControl::GridOf(engine::Node::Find(panelName)));
}

// Counts nested calls; the destructor takes the count back on each way out, early returns
// included.
struct DepthGuard {
  int& depth;
  explicit DepthGuard(int& d) : depth(d) { ++depth; }
  ~DepthGuard() { --depth; }
};

}  // namespace

ButtonsControl* MainControl::PlayButton(const engine::Node* disk) {
  engine::Node* panel = disk ? disk->parent() : nullptr;
  engine::Node* group = panel ? panel->Child(2) : nullptr;
  engine::Node* button = group ? group->Child(0) : nullptr;
  return button ? button->GetComponent<ButtonsControl>() : nullptr;
}

engine::Node* MainControl::PlaylistPanel(const engine::Node* disk) {
  engine::Node* panel = disk ? disk->parent() : nullptr;
  return panel ? panel->Child(3) : nullptr;
}

engine::Node* MainControl::GridOf(const engine::Node* playlistPanel) {
  engine::Node* scroll = playlistPanel ? playlistPanel->Child(0) : nullptr;
  return scroll ? scroll->Child(0) : nullptr;
}

std::vector<TrackControl*> MainControl::Entries(const engine::Node* grid) {
  std::vector<TrackControl*> out;
  if (!grid) return out;
  for (const auto& child : grid->children()) {
    if (child->isDestroyed()) continue;
    if (auto* entry = child->GetComponent<TrackControl>()) out.push_back(entry);
  }
  return out;
}

SoundPack* MainControl::Pack() const { return GetComponent<SoundPack>(); }

void MainControl::PublishState(const engine::Node* disk, bool playing) {
  // A null disk or a node with another name is published as the left deck.
  const bool right = disk && disk->name == "RightDisk";
  engine::SettingsStore::SetInt(right ? "playingStateR" : "playingStateL", playing ? 1 : 0);
  engine::SettingsStore::SetInt(right ? "playStateR" : "playStateL", playing ? 1 : 0);
}

void MainControl::PlayDisk(engine::Node* disk, engine::AudioVoice* container) {
  if (!disk) return;
  if (container) container->Play();
  if (auto* dc = disk->GetComponent<DiskControl>()) dc->isPlaying = true;
  if (ButtonsControl* button = PlayButton(disk)) {
    // The button carries the `off` sprite while the deck plays and `on` while it is paused or
    // stopped.
    button->SetSprite(button->off);
    button->isPlaying = true;
  }
  PublishState(disk, true);
}

void MainControl::PauseDisk(engine::Node* disk, engine::AudioVoice* container) {
  if (!disk) return;
  if (container) container->Pause();
  if (auto* dc = disk->GetComponent<DiskControl>()) dc->isPlaying = false;
  if (ButtonsControl* button = PlayButton(disk)) {
    button->SetSprite(button->on);
    button->isPlaying = false;
  }
  PublishState(disk, false);
}

void MainControl::StopDisk(engine::Node* disk, engine::AudioVoice* container) {
  if (!disk) return;
  if (container) container->Stop();
  if (auto* dc = disk->GetComponent<DiskControl>()) dc->isPlaying = false;
  // Only the drawn platter is squared; its accumulated spin angle goes on from where it was.
  disk->localRotation = 0;
  if (ButtonsControl* button = PlayButton(disk)) {
    button->SetSprite(button->on);
    button->isPlaying = false;
  }
  PublishState(disk, false);
}

// The range and the slot are checked before the voice is touched, so on false the old clip stays.
// The disk must not be null; both callers have found its DiskControl by then.
bool MainControl::PutSong(engine::Node* disk, int32_t position) {
  SoundPack* pack = Pack();
  auto* voice = disk->GetComponent<engine::AudioVoice>();
  if (!pack || !voice || position < 0 || position >= static_cast<int32_t>(pack->songs->size()) ||
      !(*pack->songs)[position])
    return false;
  voice->SetClip((*pack->songs)[position]);
  return true;
}

void MainControl::Highlight(engine::Node* disk) {
  for (TrackControl* entry : Entries(GridOf(PlaylistPanel(disk)))) {
    // Entries of the song list are matched by position, so leftOrRight 1 with numTrack 3 stands
    // for position 7. Loaded files, from 30 up, are matched by their own number.
    const bool current = entry->leftOrRight + 2 * entry->numTrack == currentPlay ||
                         (currentPlay >= kFirstLoadedTrack && entry->numTrack == currentPlay);
    entry->SetHighlight(current);
  }
}

void MainControl::NextTrack(engine::Node* disk, int32_t curSong) {
  SoundPack* pack = Pack();
  auto* dc = disk ? disk->GetComponent<DiskControl>() : nullptr;
  if (!pack || !dc) {
    engine::Log::Warning("MainControl: NextTrack needs a deck with DiskControl and the SoundPack beside it");
    return;
  }
  // Past 8 nested calls the search gives up and leaves the deck as it is.
  if (depth_ >= kMaxDepth) return;
  DepthGuard guard(depth_);
  const int32_t L = static_cast<int32_t>(pack->songs->size());
  engine::Node* panel = PlaylistPanel(disk);
  int32_t c = curSong;

  // The limit is 29 although loaded files start at 30, because the calls below pass numTrack - 1:
  // for file 30 they pass 29, which must land in this branch so that the loop starts at 30.
  if (c >= kAddedFileFrom) {
    const auto entries = Entries(GridOf(panel));
    // Numbers may have gaps, so each one is looked up; loadNum is the upper bound because it is
    // the number the next added file gets.
    for (int32_t t = c + 1; t <= loadNum; ++t) {
      // Auto-advance passes over files that are known not to play.
      if (TrackControl* entry = FindEntry(entries, t); entry && !entry->Unplayable()) {
        SelectTwice(entry);
        return;
      }
    }
    // No later file can play, so go back to the deck's first song: the step of two below turns -2
    // into 0 for the right playlist and -1 into 1 for the left.
    c = panel && panel->name == "RightPlaylist" ? -2 : -1;
  }

  // With 10 songs, 6 goes to 8. From 8 the result is 10, the end of the even songs, and from 9 it
  // is 11, the end of the odd ones; each continues with its playlist's added files or wraps to 0
  // or 1.
  const int32_t n = c + 2;
  if (n == L) {
    const auto right = EntriesOfPanel("RightPlaylist");
    // More than L / 2 entries means there is at least one added file, and entry L / 2 is the first
    // of them.
    if (static_cast<int32_t>(right.size()) > L / 2) {
      NextTrack(disk, right[L / 2]->numTrack - 1);
      return;
    }
  }
  int32_t v = n == L ? 0 : n;
  if (v == L + 1) {
    const auto left = EntriesOfPanel("LeftPlaylist");
    if (static_cast<int32_t>(left.size()) > L / 2) {
      NextTrack(disk, left[L / 2]->numTrack - 1);
      return;
    }
    v = 1;
  }

  auto* voice = disk->GetComponent<engine::AudioVoice>();
  if (!PutSong(disk, v)) {
    // Nothing left that can play: the deck must not go on claiming it plays.
    engine::Log::Warning("MainControl: no next track can play; the deck stops");
    StopDisk(disk, voice);
    return;
  }
  voice->SetTime(0);
  PlayDisk(disk, voice);
  dc->curSong = v;
  currentPlay = v;
  Highlight(disk);
}

void MainControl::PrevTrack(engine::Node* disk, int32_t curSong) {
  SoundPack* pack = Pack();
  auto* dc = disk ? disk->GetComponent<DiskControl>() : nullptr;
  if (!pack || !dc) {
    engine::Log::Warning("MainControl: PrevTrack needs a deck with DiskControl and the SoundPack beside it");
    return;
  }
  if (depth_ >= kMaxDepth) return;
  DepthGuard guard(depth_);
  const int32_t L = static_cast<int32_t>(pack->songs->size());
  const int32_t c = curSong;

  if (c >= kAddedFileFrom) {
    const auto entries = Entries(GridOf(PlaylistPanel(disk)));
    // No added file is listed any more (the playlist was rebuilt): nothing to go back to.
    if (static_cast<int32_t>(entries.size()) <= L / 2) return;
    // Before the first added file comes the deck's last song: with 10 songs the call passes 10 on
    // the right deck or 11 on the left, and the step back of two gives 8 or 9.
    if (entries[L / 2]->numTrack == c) {
      PrevTrack(disk, dc->isLeft + L);
      return;
    }
    for (int32_t b = c - 1; b >= kFirstLoadedTrack; --b) {
      if (TrackControl* entry = FindEntry(entries, b)) {
        SelectTwice(entry);
        return;
      }
    }
    engine::Resources::UnloadUnusedAssets();
    dc->curSong = std::min(c - 1, kAddedFileFrom);
    currentPlay = dc->curSong;
    Highlight(disk);
    return;
  }

  int32_t b;
  // Going back from the first even song wraps to the end of the right playlist: its last added
  // file if there is one, reached by asking for the track after numTrack - 1, otherwise song L -
  // 2.
  if (c == 0) {
    const auto right = EntriesOfPanel("RightPlaylist");
    if (static_cast<int32_t>(right.size()) > L / 2) {
      NextTrack(disk, right.back()->numTrack - 1);
      return;
    }
    b = L - 2;
  } else {
    b = c - 2;
  }
  // Reached from position 1, the first odd song, which wraps in the same way to the end of the
  // left playlist.
  if (b == -1) {
    const auto left = EntriesOfPanel("LeftPlaylist");
    if (static_cast<int32_t>(left.size()) > L / 2) {
      NextTrack(disk, left.back()->numTrack - 1);
      return;
    }
    b = L - 1;
  }

  // Without such a song the deck carries on unchanged; unlike in NextTrack it is not stopped.
  if (!PutSong(disk, b)) return;
  PlayDisk(disk, disk->GetComponent<engine::AudioVoice>());
  dc->curSong = b;
  currentPlay = b;
  Highlight(disk);
}

}  // namespace console
