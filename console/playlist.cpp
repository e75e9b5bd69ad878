/*
 * Sizes and slides a deck's panel, then fills its grid with entries. Start links the nodes, lays
 * the panel out, creates the song entries and arranges the grid, while the label texts follow half
 * a second later. Songs and added files share CreateEntry, and an entry's numTrack tells them
 * apart: from MainControl::kFirstLoadedTrack on it counts added files.
 */
#include "console/playlist.h"

#include "console/main_control.h"
#include "console/panel_slide.h"
#include "console/sound_pack.h"
#include "console/track_control.h"
#include "engine/core/log.h"
#include "engine/ui/grid.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/tween_position.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/widget.h"

namespace console {
namespace {

engine::Label* LabelOf(engine::Node& entry) { return entry.GetComponentInChildren<engine::Label>(true); }

}  // namespace

SoundPack* Playlist::Pack() const { return root ? root->GetComponent<SoundPack>() : nullptr; }

void Playlist::Link() {
  if (!bg) bg = engine::Node::Find("MainBackground");
  if (!root) root = engine::Node::Find("UI Root");
  // A grid that is already set is kept; otherwise it is looked up again on the next call, so every
  // public path that needs it can call Link first.
  if (engine::Node* scroll = node().Child(0); !grid && scroll) grid = scroll->Child(0);
}

void Playlist::Start() {
  Link();
  if (!grid) {
    engine::Log::Warning("Playlist: " + nodeName() + " has no entry grid");
    return;
  }
  // Must come before the entries and the grid: both take their sizes from width_ and height_,
  // which are 0 until Layout has run.
  Layout();
  resized_ = engine::UiCanvas::resized.Subscribe([this] { Layout(); });

  CreateSongEntries();
  auto* layout = grid->GetComponent<engine::Grid>();
  if (!layout) layout = &grid->AddComponent<engine::Grid>();
  layout->arrangement = engine::Grid::Arrangement::Vertical;
  layout->cellHeight = static_cast<float>(height_ / 8);
  // Half the panel's height less half a cell, which centres the first cell within the top eighth.
  // For a height of 800 the cell is 100 high and this gives 350, that is 400 - 50.
  grid->localPosition = {0, static_cast<float>(height_ * 7 / 16)};
  UpdateGrid();
  UpdateNames();
}

// Sizes the panel and sets its slide; again whenever the window changes shape, since the closed
// place depends on the screen's width.
void Playlist::Layout() {
  engine::Node* scroll = node().Child(0);
  const BackgroundSize background = BackgroundSizeOf(bg);
  const int bW = background.width, bH = background.height;
  if (!background.found) engine::Log::Warning("Playlist: no \"MainBackground\" sprite; laid out for the design size");
  height_ = bH * 3 / 4;
  width_ = bW / 3;

  if (auto* panel = GetComponent<engine::Widget>()) panel->SetSize(width_, height_);
  if (auto* view = scroll ? scroll->GetComponent<engine::ScrollView>() : nullptr)
    view->viewSize = {static_cast<float>(width_), static_cast<float>(height_)};

  const bool right = nodeName() == "RightPlaylist";
  // Closed just outside the screen, which on a wider window reaches past the background.
  const int sW = std::max(bW, static_cast<int>(std::ceil(engine::UiCanvas::Size().x)));
  // The extra 5 pixels keep the closed panel clear of the edge. With a screen and background 1920
  // wide the panel is 640 wide: the right one is centred at 960 + 320 + 5 = 1285 when closed and
  // at 960 - 320 = 640 when open, and the left one mirrors both.
  const engine::Vec2 outside =
      right ? engine::Vec2{float(sW / 2 + width_ / 2 + 5), 0} : engine::Vec2{float(-sW / 2 - width_ / 2 - 5), 0};
  const engine::Vec2 inside =
      right ? engine::Vec2{float(bW / 2 - width_ / 2), 0} : engine::Vec2{float(width_ / 2 - bW / 2), 0};
  SetPanelSlide(*this, outside, inside);
}

// The callback captures this component, so it must not stay subscribed after the component is
// gone.
void Playlist::OnDestroy() { resized_.Reset(); }

engine::Node& Playlist::CreateEntry(const engine::NodeTemplate& tmpl, int32_t numTrack) {
  engine::Node& entry = engine::Node::Instantiate(tmpl, grid);
  entry.localScale = {1, 1};
  entry.localPosition = {0, 0};
  if (auto* widget = entry.GetComponent<engine::Widget>()) widget->SetSize(width_, height_ / 8);
  auto* track = entry.GetComponent<TrackControl>();
  if (!track) track = &entry.AddComponent<TrackControl>();
  track->numTrack = numTrack;
  track->leftOrRight = leftOrRight;
  return entry;
}

void Playlist::CreateSongEntries() {
  SoundPack* pack = Pack();
  if (!pack) {
    engine::Log::Warning("Playlist: " + nodeName() + " finds no SoundPack on its root");
    return;
  }
  // The two decks share one song list, so each shows half of it: 16 songs give entries 0 to 7 on
  // either side.
  const int32_t half = static_cast<int32_t>(pack->songs->size()) / 2;
  for (int32_t i = 0; i < half; ++i) CreateEntry(builtInTemplate, i);
}

void Playlist::UpdatePlaylist() {
  Link();
  if (!grid) return;
  // Empties the whole grid, entries of added files included; just the song entries are made again,
  // and their texts wait for UpdateNames.
  for (const auto& child : grid->children()) engine::Node::Destroy(child.get());
  CreateSongEntries();
  Invoke([this] { UpdateGrid(); }, 0.5);
}

void Playlist::UpdateGrid() {
  if (auto* layout = grid ? grid->GetComponent<engine::Grid>() : nullptr) layout->Reposition();
}

void Playlist::UpdateNames() {
  Invoke([this] { UpdateNames2(); }, 0.5);
}

void Playlist::UpdateNames2() {
  SoundPack* pack = Pack();
  if (!pack) return;
  for (TrackControl* entry : MainControl::Entries(grid)) {
    // Added-file entries keep the file name they were given.
    if (entry->numTrack >= MainControl::kFirstLoadedTrack) continue;
    // The decks' songs alternate in the pack: entry 3 reads name 6 on the right deck (0) and name
    // 7 on the left deck (1).
    const auto index = static_cast<size_t>(entry->leftOrRight) + 2 * static_cast<size_t>(entry->numTrack);
    engine::Label* label = LabelOf(entry->node());
    if (label && index < pack->nameTrack.size()) label->text = pack->nameTrack[index];
  }
}

void Playlist::CreateLoadedTrack(int32_t Num) {
  Link();
  if (!grid) return;
  engine::Node& entry = CreateEntry(addedFileTemplate, Num);
  SoundPack* pack = Pack();
  // The first added file reads name 0. A Num below kFirstLoadedTrack wraps to a huge index, fails
  // the bounds check and leaves the template's text.
  const auto index = static_cast<size_t>(Num - MainControl::kFirstLoadedTrack);
  if (engine::Label* label = LabelOf(entry); label && pack && index < pack->nameLoadTrack.size())
    label->text = pack->nameLoadTrack[index];
  UpdateGrid();
}

void Playlist::AddObject() {
  Link();
  auto* main = root ? root->GetComponent<MainControl>() : nullptr;
  if (!main) {
    engine::Log::Warning("Playlist: " + nodeName() + " finds no MainControl on its root");
    return;
  }
  // Uses the number before it advances. SoundPack::AddLoadedFile has stored the file's name by
  // then, so the label can be filled at once.
  CreateLoadedTrack(main->loadNum);
  main->loadNum += 1;
}

}  // namespace console
