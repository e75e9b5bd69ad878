#include "app/scenes/file_browser_template.h"

#include <algorithm>
#include <string>

#include "app/scenes/scene_pieces.h"
#include "console/file_dialog.h"
#include "engine/core/component.h"
#include "engine/core/time.h"
#include "engine/ui/anchor.h"
#include "engine/ui/box_collider.h"
#include "engine/ui/button.h"
#include "engine/ui/drag_scroll_view.h"
#include "engine/ui/grid.h"
#include "engine/ui/label.h"
#include "engine/ui/localize.h"
#include "engine/ui/panel.h"
#include "engine/ui/scroll_bar.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/sprite.h"
#include "engine/ui/texture_widget.h"
#include "engine/ui/tween_scale.h"
#include "engine/ui/ui_canvas.h"
#include "media/file_browser.h"
#include "media/ui_open_file_dialog.h"
#include "media/ui_open_file_dialog_classic.h"

namespace app {
namespace {

using engine::Color;
using engine::Node;
using engine::Vec2;

// The browser is modal: its depths lie above every other widget of the console (its pop-ups and
// panels included), so its backdrop takes every touch outside its window. The browser sets its
// scroll bar to kDepthBase + 10 itself.
constexpr int kDepthBase = 1000;
constexpr int kDepthBackdrop = kDepthBase + 8;
constexpr int kDepthWindow = kDepthBase + 9;
constexpr int kDepthEntry = kDepthBase + 10;  // labels and icons over the rows
constexpr int kDepthOverlay = kDepthBase + 11;

constexpr float kWindowWidth = 760;
constexpr float kWindowMargin = 24;  // from the screen's top and bottom edges
constexpr float kMinWindowHeight = 420;
constexpr float kListWidth = 680;
constexpr float kListTop = 104;    // from the window's top edge: title and folder above
constexpr float kListBottom = 96;  // from the window's bottom edge: the cancel button below
constexpr float kRowHeight = 64;
constexpr float kRowGap = 4;
constexpr float kMinHandleLength = 56;  // the scroll bar's handle, however long the list

constexpr Color kBackdrop{0, 0, 0, 0.62f};
constexpr Color kClear{0, 0, 0, 0};
constexpr Color kRowIdle{1, 1, 1, 0};  // an idle row is not drawn: only its separator line
constexpr Color kRowLine{1, 1, 1, 0.10f};
constexpr Color kRowPressed{0, 0.8f, 1, 0.30f};
constexpr Color kTextBright{0.90f, 0.93f, 0.96f, 1};
constexpr Color kTextDim{0.58f, 0.63f, 0.70f, 1};
constexpr Color kAccent{0, 0.8f, 1, 1};

// The track library reaches the classic browser through its file-dialog link.
class ConsoleFileDialog : public engine::Component, public console::FileDialog {
 public:
  media::UIOpenFileDialogClassic* dialog = nullptr;
  engine::Event<>& FileSelected() override { return dialog->onFileSelected; }
  std::string SelectedPath() const override { return dialog->filePath; }
};

engine::Sprite& Rectangle(Node& node, Vec2 size, Color color, int depth, const std::string& spriteName = {}) {
  auto& sprite = node.AddComponent<engine::Sprite>();
  sprite.spriteName = spriteName;
  sprite.SetSize(size.x, size.y);
  sprite.color = color;
  sprite.depth = depth;
  return sprite;
}

engine::Label& Text(Node& parent, std::string name, std::string text, Vec2 position, Vec2 size, int fontSize,
                    Color color, engine::TextAlignment alignment, int depth) {
  Node& node = Node::Create(std::move(name), &parent);
  node.localPosition = position;
  auto& label = node.AddComponent<engine::Label>();
  label.text = std::move(text);
  label.SetSize(size.x, size.y);
  label.fontSize = fontSize;
  label.color = color;
  label.alignment = alignment;
  label.depth = depth;
  return label;
}

// A fixed text, bound to its localization key.
engine::Label& Localized(Node& parent, std::string name, const Tr& text, Vec2 position, Vec2 size, int fontSize,
                         Color color, engine::TextAlignment alignment, int depth) {
  engine::Label& label = Text(parent, std::move(name), text.builtIn, position, size, fontSize, color, alignment, depth);
  engine::Localize::Bind(label, text.key);
  return label;
}

// One entry: a row that is a button, with the label as child 0 and the icon as child 1 (the folder
// icon unless the listing names another), the row's background as child 2 (shown while pressed)
// and a separator line under it as child 3; dragging it scrolls the list. The row's own widget is
// an undrawn frame, so an entry keeps its size when the browser hides its parts. A scrolling list
// redraws its whole area every frame, so an idle row draws only its text, its icon and a line.
engine::NodeTemplate EntryTemplate() {
  return {"BrowserEntry", [](Node& entry) {
            auto& frame = entry.AddComponent<engine::Widget>();
            frame.SetSize(kListWidth, kRowHeight - kRowGap);
            frame.depth = kDepthEntry;  // the row's hit area is above the list's own
            auto& button = entry.AddComponent<engine::Button>();
            entry.AddComponent<engine::DragScrollView>();
            Text(entry, "Label", "", {40, 0}, {kListWidth - 110, kRowHeight - kRowGap}, 22, kTextBright,
                 engine::TextAlignment::Left, kDepthEntry);
            Node& icon = Node::Create("Icon", &entry);
            icon.localPosition = {-kListWidth / 2 + 36, 0};
            Rectangle(icon, {44, 44}, Color::White(), kDepthEntry, "icon-folder");
            Node& background = Node::Create("Background", &entry);
            button.target = &Rectangle(background, {kListWidth, kRowHeight - kRowGap}, kRowIdle, kDepthWindow);
            button.normalColor = kRowIdle;
            button.pressedColor = kRowPressed;
            button.duration = 0.08f;
            Node& line = Node::Create("Line", &entry);
            line.localPosition = {0, -kRowHeight / 2};
            Rectangle(line, {kListWidth, 1}, kRowLine, kDepthWindow);
          }};
}

template <typename Dialog>
Dialog& BuildBrowser(Node& root) {
  // Sized once for the screen it opens on: the whole pop-up then scales as one in its tween.
  const float windowHeight = std::max(kMinWindowHeight, engine::UiCanvas::Size().y - 2 * kWindowMargin);
  const float top = windowHeight / 2;
  const float listHeight = windowHeight - kListTop - kListBottom;
  const float listY = (kListBottom - kListTop) / 2;

  auto& open = root.AddComponent<engine::TweenScale>();
  open.from = {0.85f, 0.85f};
  open.to = {1, 1};
  open.duration = 0.16f;
  open.method = engine::Tweener::Method::EaseOut;
  root.localScale = open.from;

  // 0: the backdrop, stretched over the screen by the browser: the hit area that closes it. Its
  // shade is drawn around the window (below), not under it, so that a redrawn list does not blend
  // a screen-sized layer it cannot be seen through.
  Node& backdrop = Node::Create("Backdrop", &root);
  auto& hitArea = backdrop.AddComponent<engine::TextureWidget>();
  hitArea.color = kClear;
  hitArea.depth = kDepthBackdrop;
  auto& backdropButton = backdrop.AddComponent<engine::Button>();
  backdropButton.normalColor = kClear;
  backdropButton.pressedColor = kClear;

  // 1: the window, as tall as the screen allows; it takes the presses that miss its controls so
  // that they do not reach the backdrop.
  Node& window = Node::Create("Window", &root);
  // Opaque artwork rather than a tinted plain quad: drawn at its own pixel size it is a straight
  // copy under a scrolling list, where a tinted quad is blended pixel by pixel.
  Rectangle(window, {kWindowWidth, windowHeight}, Color::White(), kDepthWindow, "BrowserWindow");
  window.AddComponent<engine::BoxCollider>();
  // The backdrop's shade in four pieces around the window, each held to the screen's and the
  // window's edges, so that none reaches beyond the screen (a quad that does costs the software
  // renderer a scratch surface of its whole size).
  const auto edge = [](Node* target, float relative) { return engine::AnchorEdge{true, target, relative, 0}; };
  struct Piece {
    engine::AnchorEdge left, right, bottom, top;
  };
  for (const Piece& p : {Piece{edge(nullptr, 0), edge(nullptr, 1), edge(&window, 1), edge(nullptr, 1)},
                         Piece{edge(nullptr, 0), edge(nullptr, 1), edge(nullptr, 0), edge(&window, 0)},
                         Piece{edge(nullptr, 0), edge(&window, 0), edge(&window, 0), edge(&window, 1)},
                         Piece{edge(&window, 1), edge(nullptr, 1), edge(&window, 0), edge(&window, 1)}}) {
    Node& piece = Node::Create("Shade", &backdrop);
    Rectangle(piece, {0, 0}, kBackdrop, kDepthBackdrop);
    auto& anchor = piece.AddComponent<engine::Anchor>();
    anchor.left = p.left, anchor.right = p.right, anchor.bottom = p.bottom, anchor.top = p.top;
  }
  Localized(window, "Title", {"browser.title", "Add a track"}, {0, top - 36}, {kWindowWidth - 48, 40}, 26, kTextBright,
            engine::TextAlignment::Left, kDepthWindow);
  engine::Label& folder = Text(window, "Folder", "", {0, top - 76}, {kWindowWidth - 48, 28}, 17, kTextDim,
                               engine::TextAlignment::Left, kDepthWindow);

  // 2: the list; its first child is the grid of entries.
  Node& list = Node::Create("List", &root);
  list.localPosition = {-20, listY};
  auto& listFrame = list.AddComponent<engine::Widget>();
  listFrame.SetSize(kListWidth, listHeight);
  listFrame.depth = kDepthWindow;
  list.AddComponent<engine::BoxCollider>();
  auto& view = list.AddComponent<engine::ScrollView>();
  view.movement = engine::ScrollView::Movement::Vertical;
  Node& grid = Node::Create("Grid", &list);
  grid.localPosition = {0, listHeight / 2 - kRowHeight / 2};
  auto& layout = grid.AddComponent<engine::Grid>();
  layout.arrangement = engine::Grid::Arrangement::Vertical;
  layout.cellWidth = kListWidth;
  layout.cellHeight = kRowHeight;

  // 3: the scroll bar beside the list, with a wide hit area for a finger.
  Node& bar = Node::Create("ScrollBar", &root);
  bar.localPosition = {kListWidth / 2 + 4, listY};
  Rectangle(bar, {12, listHeight}, {1, 1, 1, 0.08f}, kDepthWindow);
  auto& scrollBar = bar.AddComponent<engine::ScrollBar>();
  Node& handle = Node::Create("Handle", &bar);
  scrollBar.foreground =
      &Rectangle(handle, {12, listHeight}, {kAccent.r, kAccent.g, kAccent.b, 0.75f}, kDepthBase + 10);
  scrollBar.minBarSize = kMinHandleLength / listHeight;
  bar.AddComponent<engine::BoxCollider>().size = {36, listHeight};
  view.verticalScrollBar = &scrollBar;

  // 4: the cancel button under the list.
  Node& cancel = Node::Create("CancelBtn", &root);
  cancel.localPosition = {0, -top + 20 + 29};
  Rectangle(cancel, {240, 58}, {0.20f, 0.23f, 0.28f, 1}, kDepthWindow);
  auto& cancelButton = cancel.AddComponent<engine::Button>();
  cancelButton.normalColor = {0.20f, 0.23f, 0.28f, 1};
  cancelButton.pressedColor = {0.12f, 0.45f, 0.55f, 1};
  cancelButton.duration = 0.08f;
  Localized(cancel, "CancelText", {"browser.cancel", "Cancel"}, {}, {220, 40}, 22, kTextBright,
            engine::TextAlignment::Center, kDepthWindow);

  // 5: the loading overlay, shown while a pick loads.
  Node& loading = Node::Create("Loading", &root);
  loading.AddComponent<engine::Panel>().alpha = 0;
  Rectangle(loading, {kWindowWidth, windowHeight}, {0.05f, 0.06f, 0.08f, 0.85f}, kDepthOverlay);
  Localized(loading, "LoadingText", {"loading.text", "Loading..."}, {}, {400, 40}, 26, kAccent,
            engine::TextAlignment::Center, kDepthOverlay);

  auto& dialog = root.AddComponent<Dialog>();
  dialog.ui_grid = &grid;
  dialog.itemTemplate = EntryTemplate();
  dialog.scroll_bar = &bar;
  dialog.mCancel = &cancelButton;
  dialog.mBackgroud = &backdropButton;
  dialog.folderLabel = &folder;
  dialog.depthBase = kDepthBase;
  // A huge folder does not stall the console's frames; under a fixed frame clock (scripted runs)
  // a listing shows at once, so a script's taps find the rows at the frame they name.
  dialog.listOnWorker = !engine::Time::fixedFrameClock;
  return dialog;
}

}  // namespace

engine::NodeTemplate FileBrowserTemplate() {
  return {"PopupOpenFile", [](Node& root) {
            auto& dialog = BuildBrowser<media::UIOpenFileDialogClassic>(root);
            root.AddComponent<ConsoleFileDialog>().dialog = &dialog;
          }};
}

engine::NodeTemplate SelfLoadingFileBrowserTemplate() {
  return {"PopupOpenFile", [](Node& root) { BuildBrowser<media::UIOpenFileDialog>(root); }};
}

}  // namespace app
