#include "app/scenes/library_panel_view.h"

#include <string>
#include <utility>

#include "app/scenes/scene_pieces.h"
#include "console/sound_pack.h"
#include "engine/core/node.h"
#include "engine/ui/anchor.h"
#include "engine/ui/box_collider.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "media/library/library_panel.h"

namespace app {
namespace {

using engine::Node;
using engine::Vec2;

// Above the console's panels, the tour and the settings panel.
constexpr int kDepthBackdrop = 20;
constexpr int kDepthWindow = 21;
constexpr int kDepthControl = 22;
constexpr int kDepthText = 23;

constexpr float kTopBarY = 336;
constexpr int kRows = 11;
constexpr float kRowHeight = 40;
constexpr float kFirstRowY = 190;

struct Column {
  const char* node;
  Tr title;
  float left, width;
};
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

template <typename Caption>
engine::Button& DialogButton(Node& parent, const std::string& name, const Caption& text, Vec2 at, float width) {
  Node& node = Group(parent, name, at);
  AddSprite(node, "BtnDialog", {width, 44}, kDepthControl);
  auto& button = Clickable(node);
  button.pressedSprite = "BtnDialogOn";
  Text(node, name + "Text", text, {}, 15, kTextBright, width - 20, kDepthText);
  return button;
}

engine::Label& Cell(Node& row, const std::string& name, const Column& column, int fontSize, engine::Color color) {
  engine::Label& label = Text(row, name, std::string(), {column.left + column.width / 2, 0}, fontSize, color,
                              column.width - 8, kDepthText);
  label.alignment = engine::TextAlignment::Left;
  return label;
}

}  // namespace

media::LibraryPanel& BuildLibraryPanel(Node& root, std::function<void()> closePanels) {
  auto& library = Group(root, "Library").AddComponent<media::LibraryPanel>();
  Node& panel = Group(library.node(), "LibraryPanel", {0, -24});
  library.panel = &panel;

  // Everything around the window takes the touches meant for the console and closes the panel.
  Node& backdrop = Group(panel, "LibraryBackdrop");
  auto& shade = backdrop.AddComponent<engine::Widget>();
  shade.depth = kDepthBackdrop;
  backdrop.AddComponent<engine::Anchor>().Stretch();
  auto& backdropButton = Clickable(backdrop);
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
    auto& area = header.AddComponent<engine::Widget>();
    area.SetSize(column.width, 30);
    area.depth = kDepthControl;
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
    media::LibraryPanel::Row cells{&row, {}};
    for (int c = 0; c < media::LibraryPanel::kColumns; ++c)
      cells.cells[c] = &Cell(row, "LibraryCell", kColumns[c], 14, kTextBright);
    library.rows.push_back(cells);
  }

  DialogButton(window, "LibraryLoadLeftBtn", Tr{"library.load_left", "LOAD LEFT"}, {-160, -272}, 220)
      .onClick.SubscribeForever([&library] { library.LoadSelected(true); });
  DialogButton(window, "LibraryLoadRightBtn", Tr{"library.load_right", "LOAD RIGHT"}, {160, -272}, 220)
      .onClick.SubscribeForever([&library] { library.LoadSelected(false); });
  DialogButton(window, "LibraryHistoryBtn", Tr{"library.setlist", "SAVE SET LIST"}, {-440, -272}, 220)
      .onClick.SubscribeForever([&library] { library.ExportHistory(); });
  DialogButton(window, "LibraryUpBtn", std::string("\xE2\x96\xB2"), {440, -272}, 70)
      .onClick.SubscribeForever([&library] { library.Scroll(-kRows); });
  DialogButton(window, "LibraryDownBtn", std::string("\xE2\x96\xBC"), {530, -272}, 70)
      .onClick.SubscribeForever([&library] { library.Scroll(kRows); });

  Node& button = Group(root, "LibraryBtn", {246, kTopBarY});
  AddSprite(button, "BtnLibrary", {40, 40}, 12);
  auto& toggle = button.AddComponent<engine::Button>();
  toggle.pressedSprite = "BtnLibraryOn";
  toggle.onClick.SubscribeForever([&library] { library.Toggle(); });

  // Nearly the way a file picked in the browser goes: an entry in the deck's playlist.
  if (auto* pack = root.GetComponent<console::SoundPack>()) {
    library.load = [pack](const std::string& path, bool left) {
      pack->namePressedBtn = left ? "LeftAddTrackBtn" : "RightAddTrackBtn";
      pack->AddLibraryFile(path);
    };
    library.unplayable = [pack](const std::string& path) { return pack->IsUnplayable(path); };
  }
  library.opened = std::move(closePanels);
  return library;
}

}  // namespace app
