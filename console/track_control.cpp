/*
 * Turns a tap on a playlist entry into deck playback in two passes through OnClick. The first pass
 * puts the song's clip on the deck's voice, or starts loading the added file, then moves the
 * highlight and leaves `state` false. OnClick then calls itself, and the second pass starts the
 * deck and sets `state` back to true. An added file loads asynchronously, so its second pass can
 * go through CallForClick, which polls the SoundPack's isLoaded. Link has to run first, because
 * the deck and the SoundPack are reached through the nodes it finds.
 */
#include "console/track_control.h"

#include "console/buttons_control.h"
#include "console/disk_control.h"
#include "console/main_control.h"
#include "console/sound_pack.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/resources.h"
#include "engine/ui/drag_scroll_view.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/widget.h"

namespace console {
namespace {

constexpr double kPollSeconds = 0.2;
constexpr int kLabelDepth = 7;

}  // namespace

void TrackControl::Start() { Link(); }

void TrackControl::Update() {
  // Tested every frame because the measurement or load that marks the path can end after the entry
  // has appeared.
  if (!shownUnplayable_ && numTrack >= MainControl::kFirstLoadedTrack && Unplayable()) ShowUnplayable();
}

bool TrackControl::Unplayable() const {
  const SoundPack* pack = Pack();
  // Number 32 gives index 2; a number below the first loaded one would wrap to a huge index, so
  // the range is tested before the index is used.
  const auto index = static_cast<size_t>(numTrack - MainControl::kFirstLoadedTrack);
  return pack && numTrack >= MainControl::kFirstLoadedTrack && index < pack->pathLoadTrack.size() &&
         pack->IsUnplayable(pack->pathLoadTrack[index]);
}

void TrackControl::ShowUnplayable() {
  shownUnplayable_ = true;
  if (auto* label = node().GetComponentInChildren<engine::Label>(true)) {
    // This appends, so a second run would repeat the suffix; callers test shownUnplayable_ first.
    label->text += " (cannot play)";
    label->color.a = 0.5f;
  }
}

void TrackControl::Link() {
  if (linked_) return;
  // Set before the lookups, so one that finds nothing is not tried again.
  linked_ = true;
  if (!disk) disk = engine::Node::Find(leftOrRight == 1 ? "LeftDisk" : "RightDisk");
  if (!root) root = engine::Node::Find("UI Root");
  engine::Node* panel = engine::Node::Find(leftOrRight == 1 ? "LeftPlaylist" : "RightPlaylist");
  engine::Node* scroll = panel ? panel->Child(0) : nullptr;
  if (auto* view = scroll ? scroll->GetComponent<engine::ScrollView>() : nullptr) {
    auto* drag = GetComponent<engine::DragScrollView>();
    if (!drag) drag = &node().AddComponent<engine::DragScrollView>();
    drag->scrollView = view;
  }
  if (auto* label = node().GetComponentInChildren<engine::Label>(true)) label->depth = kLabelDepth;
}

SoundPack* TrackControl::Pack() const { return root ? root->GetComponent<SoundPack>() : nullptr; }

void TrackControl::SetHighlight(bool highlighted) {
  state = !highlighted;
  if (auto* widget = GetComponent<engine::Widget>())
    widget->color = highlighted ? MainControl::kHighlight : MainControl::kNormal;
}

void TrackControl::SwitchActiv() {
  Link();
  // The others are cleared first; in the reverse order the loop would also clear this entry.
  for (TrackControl* entry : MainControl::Entries(MainControl::GridOf(MainControl::PlaylistPanel(disk))))
    entry->SetHighlight(false);
  SetHighlight(true);
}

void TrackControl::StartDeck() {
  ButtonsControl* play = MainControl::PlayButton(disk);
  if (!play) {
    engine::Log::Warning("TrackControl: the deck has no play button");
    return;
  }
  play->isPlaying = false;
  play->Click();
}

void TrackControl::OnClick() {
  Link();
  SoundPack* pack = Pack();
  auto* dc = disk ? disk->GetComponent<DiskControl>() : nullptr;
  if (!pack || !dc) {
    engine::Log::Warning("TrackControl: an entry needs its deck and the SoundPack");
    return;
  }

  if (numTrack < MainControl::kFirstLoadedTrack) {
    if (!state) {
      state = true;
      StartDeck();
      return;
    }
    // The two decks interleave the songs: entry 3 is position 7 with leftOrRight 1 and position 6
    // with 0.
    const int32_t position = leftOrRight + 2 * numTrack;
    auto* voice = disk->GetComponent<engine::AudioVoice>();
    if (!voice || position >= static_cast<int32_t>(pack->songs->size()) || !(*pack->songs)[position]) return;
    state = false;
    voice->SetClip((*pack->songs)[position]);
    dc->curSong = position;
    SwitchActiv();
    // `state` is false by now, so this call takes the branch above and starts the deck instead of
    // loading again.
    OnClick();
    return;
  }

  if (Unplayable()) {
    const auto index = static_cast<size_t>(numTrack - MainControl::kFirstLoadedTrack);
    if (!shownUnplayable_) ShowUnplayable();
    SetHighlight(false);
    pack->fileFailed.Raise(SoundPack::DisplayName(pack->pathLoadTrack[index]) + " cannot be played");
    return;
  }
  if (!state) {
    if (!pack->isLoaded) {
      CallForClick();
      return;
    }
    state = true;
    dc->curSong = numTrack;
    StartDeck();
    return;
  }
  const auto index = static_cast<size_t>(numTrack - MainControl::kFirstLoadedTrack);
  if (index >= pack->pathLoadTrack.size()) {
    engine::Log::Warning("TrackControl: no added file has number " + std::to_string(numTrack));
    return;
  }
  state = false;
  pack->AddTrack(pack->pathLoadTrack[index], disk);
  engine::Resources::UnloadUnusedAssets();
  SwitchActiv();
  OnClick();
}

void TrackControl::CallForClick() {
  SoundPack* pack = Pack();
  auto* dc = disk ? disk->GetComponent<DiskControl>() : nullptr;
  if (!pack || !dc) return;
  if (!pack->isLoaded) {
    Invoke([this] { CallForClick(); }, kPollSeconds);
    return;
  }
  // A failed load also sets isLoaded, after marking the path; without this test the deck would
  // start on the clip it still holds.
  if (Unplayable()) {
    if (!shownUnplayable_) ShowUnplayable();
    SetHighlight(false);
    return;
  }
  state = true;
  dc->curSong = numTrack;
  StartDeck();
}

}  // namespace console
