/*
 * SoundPack's fileAdded event drives everything here: Start subscribes, Announce raises the text,
 * brings the new entry into view and colours it, and a delayed EndHighlight takes the colour back.
 */
#include "console/added_file_notice.h"

#include "console/main_control.h"
#include "console/other_button_control.h"
#include "console/sound_pack.h"
#include "console/track_control.h"
#include "engine/core/node.h"
#include "engine/ui/localization.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/widget.h"

namespace console {
namespace {

engine::Node* Grid(bool left) {
  return MainControl::GridOf(engine::Node::Find(left ? "LeftPlaylist" : "RightPlaylist"));
}

// Gives the first entry with that number, or null when the list no longer has one.
TrackControl* EntryNumbered(bool left, int32_t numTrack) {
  for (TrackControl* entry : MainControl::Entries(Grid(left)))
    if (entry->numTrack == numTrack) return entry;
  return nullptr;
}

}  // namespace

// Without a SoundPack on the same node nothing is subscribed, and Announce runs only if called
// directly.
void AddedFileNotice::Start() {
  if (auto* pack = GetComponent<SoundPack>())
    added_ = pack->fileAdded.Subscribe([this](const std::string& name, bool left) { Announce(name, left); });
}

// The text goes out before the list is looked at, so it appears even when the playlist has no
// entries.
void AddedFileNotice::Announce(const std::string& name, bool left) {
  message.Raise(engine::Localization::Format("toast.added", "Added {0}: tap it in the playlist to play it", {name}));
  const auto entries = MainControl::Entries(Grid(left));
  if (entries.empty()) return;
  TrackControl* entry = entries.back();
  // Clicked only while its state is false, so a button already on is left alone.
  if (OtherButtonControl* button = left ? leftPlaylistBtn : rightPlaylistBtn; button && !button->state) button->Click();
  if (engine::Node* scroll = entry->node().parent() ? entry->node().parent()->parent() : nullptr)
    if (auto* view = scroll->GetComponent<engine::ScrollView>()) view->SetDragAmount(-1, 1);
  if (auto* widget = entry->GetComponent<engine::Widget>()) widget->color = kNewEntry;
  // The delayed call keeps the number, not the pointer, because the entry may be gone when it
  // runs.
  const int32_t numTrack = entry->numTrack;
  Invoke([this, left, numTrack] { EndHighlight(left, numTrack); }, kHighlightSeconds);
}

// The entry takes the colour its state gives it again (it may have become the deck's current one).
void AddedFileNotice::EndHighlight(bool left, int32_t numTrack) {
  if (TrackControl* entry = EntryNumbered(left, numTrack)) entry->SetHighlight(!entry->state);
}

}  // namespace console
