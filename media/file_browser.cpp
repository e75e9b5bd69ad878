#include "media/file_browser.h"

#include <filesystem>
#include <system_error>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/ui/anchor.h"
#include "engine/ui/button.h"
#include "engine/ui/drag_scroll_view.h"
#include "engine/ui/grid.h"
#include "engine/ui/label.h"
#include "engine/ui/rect.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tween_scale.h"
#include "engine/ui/widget.h"
#include "shell/back_button.h"

namespace media {
namespace {

constexpr float kWheelStepPixels = 96;

}  // namespace

void FileBrowser::Awake() {
  if (ui_grid && ui_grid->parent()) scrollView = ui_grid->parent()->GetComponent<engine::ScrollView>();
  if (scroll_bar)
    if (auto* bar = scroll_bar->GetComponent<engine::Widget>()) bar->depth = depthBase + 10;
  if (mBackgroud) {
    auto* anchor = mBackgroud->GetComponent<engine::Anchor>();
    if (!anchor) anchor = &mBackgroud->node().AddComponent<engine::Anchor>();
    anchor->Stretch();
    mBackgroud->onClick.Subscribe([this] { OnCancel(); });
  }
  if (mCancel) mCancel->onClick.Subscribe([this] { OnCancel(); });

  shell::BackButton::AddAction([this, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.expired()) {
      // Only reachable if this browser went without closing; drop its stale action.
      engine::Log::Warning("File browser: its back action outlived it");
      shell::BackButton::RemoveLastAction();
      return;
    }
    OnCancel();
  });
  registered_ = true;

  // The scale tween that closing plays in reverse also opens the browser.
  if (auto* tween = GetComponent<engine::TweenScale>()) tween->PlayForward();
  DirLoad(FirstFolder());
}

void FileBrowser::Update() {
  // The mouse wheel scrolls the list while the pointer is over it.
  if (const float steps = engine::Input::ScrollDelta(); steps != 0 && scrollView && !closing_)
    if (scrollView->WorldViewRect().Contains(engine::Input::PointerPosition()))
      scrollView->MoveContent({0, -steps * kWheelStepPixels});
  if (doAlpha == 1) {
    doAlpha = 2;
  } else if (doAlpha == 2) {
    Relayout();
    doAlpha = 0;
  }
  ShowEntriesNearView();
}

void FileBrowser::ShowEntriesNearView() {
  if (!ui_grid || !scrollView) return;
  const engine::Rect view = scrollView->WorldViewRect();
  const engine::Vec2 gridAt = ui_grid->WorldPosition();
  if (!cullStale_ && view == culledView_ && gridAt.x == culledGridAt_.x && gridAt.y == culledGridAt_.y) return;
  cullStale_ = false;
  culledView_ = view;
  culledGridAt_ = gridAt;
  // A view's height of margin on both sides: a fling shows no empty rows.
  const engine::Rect near{view.x - view.width, view.y - view.height, view.width * 3, view.height * 3};
  for (const auto& entry : ui_grid->children()) {
    if (entry->isDestroyed()) continue;
    const auto* widget = entry->GetComponent<engine::Widget>();
    if (!widget) continue;
    const bool show = !near.Intersect(widget->WorldRect()).Empty();
    for (const auto& part : entry->children())
      if (part->activeSelf() != show) part->SetActive(show);
  }
}

void FileBrowser::OnDestroy() {
  alive_.reset();
  // Destroyed without closing (its scene went away): keep the stack balanced all the same.
  if (registered_) shell::BackButton::RemoveLastAction();
  registered_ = false;
}

void FileBrowser::Relayout() {
  cullStale_ = true;
  if (ui_grid)
    if (auto* grid = ui_grid->GetComponent<engine::Grid>()) grid->Reposition();
  if (scrollView) {
    scrollView->ResetPosition();
    scrollView->UpdateScrollbars();
  }
}

void FileBrowser::ClearScrollView() {
  if (!ui_grid) return;
  for (const auto& child : ui_grid->children()) engine::Node::Destroy(child.get());
}

void FileBrowser::DirLoad(const std::string& path) {
  std::string folder = path;
  FolderListing listing;
  const auto accept = [this](const std::string& file, std::uintmax_t size) { return Accepts(file, size); };
  notice_.clear();
  for (;;) {
    listing = ReadFolder(folder, accept);
    if (listing.error != FolderListing::Error::AccessDenied) break;
    engine::Log::Warning("File browser: " + listing.errorText);
    if (notice_.empty()) notice_ = "cannot open " + folder + ": access denied";
    const std::string retry = RetryFolder(folder);
    if (retry == folder) {
      // The folder to fall back on refuses access too: an empty list, not an endless retry.
      listing = {};
      break;
    }
    folder = retry;
  }

  ClearScrollView();
  currentFolder_ = folder;
  if (listing.error == FolderListing::Error::Other) {
    engine::Log::Warning("File browser: " + listing.errorText);
    if (notice_.empty()) notice_ = "this folder cannot be listed";
  }
  if (folderLabel) folderLabel->text = notice_.empty() ? folder : folder + "   (" + notice_ + ")";

  const UpEntry up = UpEntryFor(folder);
  if (!up.target.empty()) AddEntry(up.target, "...", up.icon, false);
  for (const ListedEntry& entry : listing.folders) AddEntry(entry.path, entry.name, std::string(), false);
  const std::string fileIcon = FileIcon();
  for (const ListedEntry& entry : listing.files) AddEntry(entry.path, entry.name, fileIcon, true);

  // Laid out at once so the first frame shows the list, and again once the old entries are gone.
  Relayout();
  cullStale_ = true;
  ShowEntriesNearView();
  doAlpha = 1;
}

engine::Node* FileBrowser::AddEntry(const std::string& target, const std::string& label, const std::string& icon,
                                    bool isFile) {
  if (!ui_grid || !itemTemplate) return nullptr;
  engine::Node& entry = engine::Node::Instantiate(itemTemplate, ui_grid);
  entry.name = target;
  if (engine::Node* text = entry.Child(0)) {
    // The label's node is named after what it shows, so a script can find an entry by its text.
    text->name = label;
    if (auto* widget = text->GetComponent<engine::Label>()) widget->text = label;
  }
  if (engine::Node* picture = entry.Child(1); picture && !icon.empty())
    if (auto* sprite = picture->GetComponent<engine::Sprite>()) sprite->spriteName = icon;
  if (auto* drag = entry.GetComponent<engine::DragScrollView>()) drag->scrollView = scrollView;
  if (auto* button = entry.GetComponent<engine::Button>()) {
    engine::Node* node = &entry;
    button->onClick.Subscribe([this, node, isFile] {
      if (closing_) return;
      const std::string chosen = node->name;
      if (isFile) {
        PickFile(chosen);
      } else {
        DirLoad(chosen);
      }
    });
  }
  return &entry;
}

void FileBrowser::PickFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    engine::Log::Warning("File browser: " + path + " is no longer there");
    DirLoad(currentFolder_);
    return;
  }
  filePath = path;
  ChooseFile(path);
}

void FileBrowser::OnCancel() {
  if (closing_) return;
  closing_ = true;
  auto* tween = GetComponent<engine::TweenScale>();
  engine::Node* self = &node();
  if (tween) tween->onFinished.Subscribe([self] { engine::Node::Destroy(self); });
  if (registered_) shell::BackButton::RemoveLastAction();
  registered_ = false;
  OnClosing();
  if (tween) {
    tween->PlayReverse();
  } else {
    engine::Node::Destroy(self);
  }
}

}  // namespace media
