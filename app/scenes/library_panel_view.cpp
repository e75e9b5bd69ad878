/*
 * Builds the music library window from engine nodes and ties it to a media::LibraryPanel, which
 * holds the state: the code here makes the widgets, hands the panel pointers to them and forwards
 * clicks. BuildLibraryPanel creates the tree and then, if the root carries a SoundPack, sets the
 * loading callbacks and calls LinkDecks. LinkDecks works in the other direction, reporting played
 * tracks and finished analyses to the library and answering which tempo is heard and which deck
 * lies under a point. The decks have to be in the tree beforehand, because they are looked up
 * once.
 */
#include "app/scenes/library_panel_view.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/scenes/scene_pieces.h"
#include "console/deck_tempo.h"
#include "console/sound_pack.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/node.h"
#include "engine/ui/anchor.h"
#include "engine/ui/box_collider.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_canvas.h"
#include "media/library/library_panel.h"
#include "media/library/library_row_drag.h"

namespace app {
namespace {

using engine::Node;
using engine::Vec2;

// Above the console's panels, the tour and the settings panel.
constexpr int kDepthBackdrop = 20;
// Each layer is one above the last, so a caption at 23 lies over its button at 22, and the button
// over the window at 21.
constexpr int kDepthWindow = 21;
constexpr int kDepthControl = 22;
constexpr int kDepthText = 23;

constexpr float kTopBarY = 336;
// One page of the list: the count sets how many row nodes are made and how far the up and down
// buttons scroll.
constexpr int kRows = 11;
constexpr float kRowHeight = 40;
// Rows step down from here by kRowHeight, so the last one, r = 10, sits at 190 - 400 = -210. Its
// 36 px sprite ends at -228, clear of the bottom buttons, whose upper edge is at -272 + 22 = -250.
constexpr float kFirstRowY = 190;

struct Column {
  const char* node;
  Tr title;
  float left, width;
};
// A column's position in this table is the number given to SortBy and the index into headers and
// cells, so the order must agree with LibraryPanel's. Each column ends 10 px before the next
// begins (-580 + 320 = -260, then -250), and the last ends at 580, inside the 1180 px row.
const Column kColumns[media::LibraryPanel::kColumns] = {
    {"LibrarySortTitle", {"library.title", "TITLE"}, -580, 320},
    {"LibrarySortArtist", {"library.artist", "ARTIST"}, -250, 230},
    {"LibrarySortBpm", {"library.bpm", "BPM"}, -10, 80},
    {"LibrarySortKey", {"library.key", "KEY"}, 80, 60},
    {"LibrarySortDuration", {"library.duration", "TIME"}, 150, 80},
    {"LibrarySortAlbum", {"library.album", "ALBUM"}, 240, 340},
};

engine::Button& Clickable(Node& node) {
  node.AddComponent<engine::BoxCollider>();
  return node.AddComponent<engine::Button>();
}

// The caption's type picks the Text overload: a Tr is bound to its key and follows the interface
// language, a std::string stays as given. Pass `caption` when the label has to be reachable after
// building, as the two filter buttons do.
template <typename Caption>
engine::Button& DialogButton(Node& parent, const std::string& name, const Caption& text, Vec2 at, float width,
                             engine::Label** caption = nullptr) {
  Node& node = Group(parent, name, at);
  AddSprite(node, "BtnDialog", {width, 44}, kDepthControl);
  auto& button = Clickable(node);
  button.pressedSprite = "BtnDialogOn";
  engine::Label& label = Text(node, name + "Text", text, {}, 15, kTextBright, width - 20, kDepthText);
  if (caption) *caption = &label;
  return button;
}

// One deck as the library sees it: its voice, its analysis and the file last put on it.
struct LibraryDeck {
  engine::AudioVoice* voice = nullptr;
  console::DeckTempo* tempo = nullptr;
  // Weak, so remembering the clip does not keep its audio in memory once the deck has let go of
  // it.
  std::weak_ptr<engine::SoundClip> clip;
  // Empty until a file has been loaded on this deck; analyses are not stored while it is.
  std::string path;
};

// The tempo heard on the deck you hear: the louder of the playing decks, else a deck with a tempo.
double HeardTempo(const LibraryDeck& left, const LibraryDeck& right) {
  // Starting below zero lets a stopped deck, which counts as 0, be chosen when nothing plays. Only
  // a greater value replaces the choice, so the left deck wins a tie. The result stays 0 when
  // neither deck has a tempo.
  double best = 0, loudest = -1;
  for (const LibraryDeck* deck : {&left, &right}) {
    const engine::TrackAnalysis* analysis = deck->tempo ? deck->tempo->analysis() : nullptr;
    if (!analysis || !analysis->hasTempo() || !deck->voice) continue;
    const double heard = deck->voice->isPlaying() ? deck->voice->volume() : 0.0;
    // The track's own tempo is scaled by the playback rate: 128 BPM at rate 1.05 is heard as
    // 134.4. With the left deck playing at volume 0.3 and the right at 0.8, the right deck's tempo
    // is returned.
    if (heard > loudest) loudest = heard, best = analysis->bpm * deck->tempo->PlaybackRate();
  }
  return best;
}

void LinkDecks(Node& root, media::LibraryPanel& library, console::SoundPack& pack) {
  // The callbacks below outlive this function, so each holds a share of the array instead of a
  // reference to a local.
  auto decks = std::make_shared<std::array<LibraryDeck, 2>>();  // left, right
  for (int d = 0; d < 2; ++d) {
    Node* disk = root.FindDescendant(d == 0 ? "LeftDisk" : "RightDisk");
    Node* panel = root.FindDescendant(d == 0 ? "LeftDeck" : "RightDeck");
    (*decks)[d].voice = disk ? disk->GetComponent<engine::AudioVoice>() : nullptr;
    (*decks)[d].tempo = panel ? panel->GetComponent<console::DeckTempo>() : nullptr;
    // A deck without a tempo component loses only the analysis link; its voice still serves the
    // deckLoaded handler.
    if (!(*decks)[d].tempo) continue;
    // Only an analysis of the very clip a file put on the deck belongs to that file.
    (*decks)[d].tempo->analysed.SubscribeForever(
        [&library, decks, d](const engine::SoundClipPtr& clip, const engine::TrackAnalysis& analysis) {
          const LibraryDeck& deck = (*decks)[d];
          // The comparison is with the clip recorded at deckLoaded, so a late analysis of a clip
          // replaced since then is dropped instead of being filed under the new track's path.
          if (analysis.hasTempo() && !deck.path.empty() && deck.clip.lock() == clip)
            library.StoreAnalysis(deck.path, analysis.bpm, analysis.grid.firstBeatSeconds());
        });
  }
  pack.deckLoaded.SubscribeForever([&library, decks](const std::string& path, Node* disk) {
    for (LibraryDeck& deck : *decks)
      if (deck.voice && &deck.voice->node() == disk) {
        // Clip and path are replaced together, so they describe the same load. The voice must
        // already hold the new clip when deckLoaded fires, or the analysis check would compare
        // with the previous one.
        deck.clip = deck.voice->clip();
        deck.path = path;
      }
    library.TrackPlayed(path);
  });
  library.referenceTempo = [decks] { return HeardTempo((*decks)[0], (*decks)[1]); };
  // The deck's third of the screen, as the desk's shortcuts divide it; the mixer between loads nothing.
  library.deckAt = [](engine::Vec2 ui) -> std::optional<bool> {
    // The canvas size is read on each call, so the thirds follow its current width. At 1280 a
    // third is about 426.7: x = 400 gives the left deck (true), 900 the right (false) and 640
    // neither. A point exactly on a boundary also gives neither.
    const float third = engine::UiCanvas::Size().x / 3;
    if (ui.x < third) return true;
    if (ui.x > 2 * third) return false;
    return std::nullopt;
  };
}

engine::Label& Cell(Node& row, const std::string& name, const Column& column, int fontSize, engine::Color color) {
  // The node sits at the column's middle and its box is 8 px narrower, leaving 4 px on each side.
  // For the title column that is a centre of -580 + 160 = -420 and a box 312 wide.
  engine::Label& label = Text(row, name, std::string(), {column.left + column.width / 2, 0}, fontSize, color,
                              column.width - 8, kDepthText);
  label.alignment = engine::TextAlignment::Left;
  return label;
}

}  // namespace

// The click handlers hold a reference to the LibraryPanel component, so it must live as long as
// the buttons do. The window's own buttons are beneath its node; the top-bar button hangs directly
// on `root`.
media::LibraryPanel& BuildLibraryPanel(Node& root, std::function<void()> closePanels) {
  auto& library = Group(root, "Library").AddComponent<media::LibraryPanel>();
  Node& panel = Group(library.node(), "LibraryPanel", {0, -24});
  library.panel = &panel;
  library.fade = &panel.AddComponent<engine::Panel>();

  // Everything around the window takes the touches meant for the console and closes the panel.
  Node& backdrop = Group(panel, "LibraryBackdrop");
  auto& shade = backdrop.AddComponent<engine::Widget>();
  shade.depth = kDepthBackdrop;
  backdrop.AddComponent<engine::Anchor>().Stretch();
  auto& backdropButton = Clickable(backdrop);
  // Equal colors keep the whole screen from changing tint while the backdrop is pressed.
  backdropButton.pressedColor = backdropButton.normalColor;
  backdropButton.onClick.SubscribeForever([&library] { library.Close(); });

  Node& window = Group(panel, "LibraryWindow");
  AddSprite(window, "BrowserWindow", {1220, 640}, kDepthWindow);
  window.AddComponent<engine::BoxCollider>();  // a tap between the controls stays in the window

  Text(window, "LibraryTitle", Tr{"library.heading", "MUSIC LIBRARY"}, {-480, 280}, 17, kCyan, 220, kDepthText);
  Node& search = Group(window, "LibrarySearch", {-120, 280});
  AddSprite(search, "BtnDialog", {440, 40}, kDepthControl);
  Clickable(search);
  library.searchLabel = &Text(search, "LibrarySearchText", "Type to search", {}, 15, kTextBright, 410, kDepthText);
  library.statusLabel = &Text(window, "LibraryStatus", std::string(), {300, 280}, 14, kTextDim, 300, kDepthText);
  DialogButton(window, "LibraryCloseBtn", Tr{"library.close", "CLOSE"}, {540, 280}, 110)
      .onClick.SubscribeForever([&library] { library.Close(); });

  for (int c = 0; c < media::LibraryPanel::kColumns; ++c) {
    const Column& column = kColumns[c];
    Node& header = Group(window, column.node, {column.left + column.width / 2, 236});
    // A header has no sprite of its own, so a plain widget gives it its size and depth. Its
    // caption is a separate child label.
    auto& area = header.AddComponent<engine::Widget>();
    area.SetSize(column.width, 30);
    area.depth = kDepthControl;
    // The column number is captured by value, since `c` moves on and is gone by the time of a
    // click.
    Clickable(header).onClick.SubscribeForever([&library, c] { library.SortBy(c); });
    engine::Label& title =
        Text(header, std::string(column.node) + "Text", column.title, {}, 13, kOrange, column.width - 8, kDepthText);
    title.alignment = engine::TextAlignment::Left;
    library.headers[c] = &title;
  }

  for (int r = 0; r < kRows; ++r) {
    Node& row = Group(window, "LibraryRow", {0, kFirstRowY - r * kRowHeight});
    AddSprite(row, "LibraryRow", {1180, kRowHeight - 4}, kDepthControl);
    Clickable(row).onClick.SubscribeForever([&library, r] { library.Select(r); });
    auto& drag = row.AddComponent<media::LibraryRowDrag>();
    drag.library = &library;
    // The same slot number, 0 to 10 from the top, goes to the drag and to Select: it counts rows
    // on the page, not tracks in the library.
    drag.row = r;
    media::LibraryPanel::Row cells{&row, {}};
    for (int c = 0; c < media::LibraryPanel::kColumns; ++c)
      cells.cells[c] = &Cell(row, "LibraryCell", kColumns[c], 14, kTextBright);
    // Pushed in loop order, so rows[r] is the row whose click and drag report r.
    library.rows.push_back(cells);
  }

  DialogButton(window, "LibraryHistoryBtn", Tr{"library.setlist", "SAVE SET LIST"}, {-505, -272}, 170)
      .onClick.SubscribeForever([&library] { library.ExportHistory(); });
  auto& tempoFilter = DialogButton(window, "LibraryTempoFilterBtn", Tr{"library.tempo_filter", "BPM ±6%"}, {-335, -272},
                                   150, &library.tempoFilterLabel);
  // The filter's state lives in the library alone; each click reads it and asks for the opposite.
  tempoFilter.onClick.SubscribeForever([&library] { library.SetTempoFilter(!library.tempoFilter()); });
  auto& notPlayed = DialogButton(window, "LibraryNotPlayedBtn", Tr{"library.not_played", "NOT PLAYED"}, {-175, -272},
                                 150, &library.notPlayedLabel);
  notPlayed.onClick.SubscribeForever([&library] { library.SetNotPlayedFilter(!library.notPlayedFilter()); });
  DialogButton(window, "LibraryLoadLeftBtn", Tr{"library.load_left", "LOAD LEFT"}, {-5, -272}, 170)
      .onClick.SubscribeForever([&library] { library.LoadSelected(true); });
  DialogButton(window, "LibraryLoadRightBtn", Tr{"library.load_right", "LOAD RIGHT"}, {185, -272}, 170)
      .onClick.SubscribeForever([&library] { library.LoadSelected(false); });
  DialogButton(window, "LibraryUpBtn", std::string("\xE2\x96\xB2"), {440, -272}, 70)
      .onClick.SubscribeForever([&library] { library.Scroll(-kRows); });
  DialogButton(window, "LibraryDownBtn", std::string("\xE2\x96\xBC"), {530, -272}, 70)
      .onClick.SubscribeForever([&library] { library.Scroll(kRows); });

  // Above the rows, beside the pointer, while a row is dragged towards a deck.
  library.dragLabel = &Text(library.node(), "LibraryDragged", std::string(), {}, 16, kCyan, 320, kDepthText);

  Node& button = Group(root, "LibraryBtn", {246, kTopBarY});
  AddSprite(button, "BtnLibrary", {40, 40}, 12);
  auto& toggle = button.AddComponent<engine::Button>();
  toggle.pressedSprite = "BtnLibraryOn";
  toggle.onClick.SubscribeForever([&library] { library.Toggle(); });

  // Nearly the way a file picked in the browser goes: an entry in the deck's playlist.
  if (auto* pack = root.GetComponent<console::SoundPack>()) {
    library.load = [pack](const std::string& path, bool left) {
      // AddLibraryFile is given only the path, so the deck choice travels in this name and must be
      // set before the call.
      pack->namePressedBtn = left ? "LeftAddTrackBtn" : "RightAddTrackBtn";
      pack->AddLibraryFile(path);
    };
    library.unplayable = [pack](const std::string& path) { return pack->IsUnplayable(path); };
    LinkDecks(root, library, *pack);
  }
  library.opened = std::move(closePanels);
  return library;
}

}  // namespace app
