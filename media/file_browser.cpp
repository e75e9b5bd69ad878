#include "media/file_browser.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <utility>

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
#include "engine/ui/text_fit.h"
#include "engine/ui/tween_scale.h"
#include "engine/ui/widget.h"
#include "shell/back_button.h"

namespace media {
namespace {

constexpr float kWheelStepPixels = 96;
constexpr std::size_t kUnbound = static_cast<std::size_t>(-1);  // a row that shows no entry yet

}  // namespace

void FileBrowser::Awake() {
  if (ui_grid && ui_grid->parent()) scrollView = ui_grid->parent()->GetComponent<engine::ScrollView>();
  if (scroll_bar)
    if (auto* bar = scroll_bar->GetComponent<engine::Widget>()) bar->depth = depthBase + 10;
  if (mBackgroud) {
    auto* anchor = mBackgroud->GetComponent<engine::Anchor>();
    if (!anchor) anchor = &mBackgroud->node().AddComponent<engine::Anchor>();
    anchor->Stretch();
    subscriptions_.push_back(mBackgroud->onClick.Subscribe([this] { OnCancel(); }));
  }
  if (mCancel) subscriptions_.push_back(mCancel->onClick.Subscribe([this] { OnCancel(); }));

  backAction_ = shell::BackButton::AddAction([this, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.expired()) {
      engine::Log::Warning("File browser: its back action outlived it");
      return;
    }
    OnCancel();
  });

  // The scale tween that closing plays in reverse also opens the browser.
  if (auto* tween = GetComponent<engine::TweenScale>()) tween->PlayForward();
  DirLoad(FirstFolder());
}

void FileBrowser::Update() {
  std::erase_if(superseded_, [](const std::future<void>& f) {
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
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
  // After the countdown, so that a listing begun here is laid out again on the second frame.
  if (stream_) TakeArrived();
  BindRowsInView();
}

float FileBrowser::RowPitch() const {
  const auto* grid = ui_grid ? ui_grid->GetComponent<engine::Grid>() : nullptr;
  return grid && grid->cellHeight > 0 ? grid->cellHeight : 64;
}

// Rows are bound in the list's own space (the grid is a child of the scroll view's node), so the
// opening tween's scale does not matter.
void FileBrowser::BindRowsInView() {
  if (!ui_grid || !scrollView || rows_.empty()) return;
  const float pitch = RowPitch();
  const engine::Rect view = scrollView->ViewRect();
  // Entry i's centre lies at gridY - i * pitch; one row of margin above the view.
  const float above = (ui_grid->localPosition.y - view.yMax()) / pitch;
  const std::size_t last = entries_.size() - rows_.size();
  const std::size_t first = above <= 1 ? 0 : std::min(last, static_cast<std::size_t>(above) - 1);
  if (!bindStale_ && first == boundFirst_) return;
  bindStale_ = false;
  boundFirst_ = first;
  // Entry i always takes row i % rows: a row keeps its entry, and so its text's texture, for as
  // long as the entry stays in sight, and a scroll by one row rebinds one row.
  for (std::size_t index = first; index < first + rows_.size(); ++index) BindRow(index % rows_.size(), index);
}

void FileBrowser::BindRow(std::size_t row, std::size_t index) {
  engine::Node& node = *rows_[row];
  node.localPosition = {0, -static_cast<float>(index) * RowPitch()};
  if (boundTo_[row] == index) return;
  boundTo_[row] = index;
  const Entry& entry = entries_[index];
  node.name = entry.target;
  if (engine::Node* text = node.Child(0)) {
    // The label's node is named after what it shows, so a script can find an entry by its text.
    text->name = entry.label;
    if (auto* widget = text->GetComponent<engine::Label>()) widget->text = entry.label;
  }
  if (engine::Node* picture = node.Child(1))
    if (auto* sprite = picture->GetComponent<engine::Sprite>())
      sprite->spriteName = entry.icon.empty() ? templateIcon_ : entry.icon;
}

void FileBrowser::ShowEntry(std::size_t index) {
  if (!ui_grid || !scrollView || index >= entries_.size()) return;
  const float pitch = RowPitch();
  const engine::Rect view = scrollView->ViewRect();
  const float listHeight = static_cast<float>(entries_.size()) * pitch;
  if (listHeight > view.height) {
    // The entry's middle in the middle of the view, as far as the list's ends allow.
    const float top = (static_cast<float>(index) + 0.5f) * pitch - view.height / 2;
    scrollView->SetDragAmount(-1, std::clamp(top / (listHeight - view.height), 0.f, 1.f));
  }
  BindRowsInView();
}

engine::Node* FileBrowser::RowFor(std::size_t index) const {
  for (std::size_t row = 0; row < rows_.size(); ++row)
    if (boundTo_[row] == index) return rows_[row];
  return nullptr;
}

void FileBrowser::OnDestroy() {
  // The workers call into this browser: stop them and let them finish before it goes.
  if (stream_) stream_->dropped = true;
  if (pending_.valid()) pending_.wait();
  for (const auto& f : superseded_) f.wait();
  superseded_.clear();
  stream_.reset();
  alive_.reset();
  // Destroyed without closing (its scene went away): keep the stack balanced all the same.
  shell::BackButton::RemoveAction(std::exchange(backAction_, 0));
}

void FileBrowser::Relayout() {
  bindStale_ = true;
  if (scrollView) {
    scrollView->ResetPosition();
    scrollView->UpdateScrollbars();
  }
}

void FileBrowser::ClearScrollView() {
  entries_.clear();
  folderEnd_ = 0;
  rows_.clear();
  boundTo_.clear();
  extent_ = nullptr;
  if (!ui_grid) return;
  for (const auto& child : ui_grid->children()) engine::Node::Destroy(child.get());
}

void FileBrowser::DirLoad(const std::string& path) {
  if (stream_) {
    stream_->dropped = true;
    if (pending_.valid()) superseded_.push_back(std::move(pending_));
  }
  stream_ = std::make_shared<Stream>();
  shownAttempt_ = -1;
  if (!listOnWorker) {
    ReadListing(path, *stream_);
    TakeArrived();
    BindRowsInView();
    return;
  }
  // The stream is the worker's own as well: a dropped one outlives the browser's hold on it.
  pending_ = std::async(std::launch::async, [this, path, stream = stream_] { ReadListing(path, *stream); });
  ShowFolderLine(path, "listing...");
}

void FileBrowser::ReadListing(const std::string& path, Stream& stream) {
  Stream::Outcome out;
  out.folder = path;
  const auto accept = [this](const std::string& file, std::uintmax_t size) { return Accepts(file, size); };
  const auto batch = [&](std::vector<ListedEntry>& folders, std::vector<ListedEntry>& files) {
    if (stream.dropped) return false;
    const std::lock_guard lock(stream.mutex);
    stream.parts.push_back({out.attempt, out.folder, std::move(folders), std::move(files)});
    return true;
  };
  FolderListing listing;
  for (;;) {
    listing = ReadFolder(out.folder, accept, batch);
    if (listing.error != FolderListing::Error::AccessDenied) break;
    out.warnings.push_back(listing.errorText);
    if (out.notice.empty()) out.notice = "cannot open " + out.folder + ": access denied";
    const std::string retry = RetryFolder(out.folder);
    // What the refused attempt handed over goes; so does all of it when the folder to fall back on
    // refuses access too (an empty list, not an endless retry).
    ++out.attempt;
    if (retry == out.folder) break;
    out.folder = retry;
  }
  if (listing.error == FolderListing::Error::Other) {
    out.warnings.push_back(listing.errorText);
    if (out.notice.empty()) out.notice = "this folder cannot be listed";
  }
  const std::lock_guard lock(stream.mutex);
  stream.outcome = std::move(out);
}

void FileBrowser::TakeArrived() {
  std::vector<Stream::Part> parts;
  std::optional<Stream::Outcome> outcome;
  {
    const std::lock_guard lock(stream_->mutex);
    parts.swap(stream_->parts);
    outcome.swap(stream_->outcome);
  }
  for (Stream::Part& part : parts) {
    if (part.attempt != shownAttempt_) {
      shownAttempt_ = part.attempt;
      BeginListing(part.folder);
    }
    Append(part);
  }
  if (!outcome) {
    if (!parts.empty()) ShowFolderLine(currentFolder_, "listing... " + std::to_string(listed_) + " so far");
    return;
  }
  stream_.reset();
  for (const std::string& warning : outcome->warnings) engine::Log::Warning("File browser: " + warning);
  if (outcome->attempt != shownAttempt_) BeginListing(outcome->folder);  // nothing of it was handed over
  notice_ = std::move(outcome->notice);
  ShowFolderLine(currentFolder_, notice_);
}

void FileBrowser::BeginListing(const std::string& folder) {
  ClearScrollView();
  currentFolder_ = folder;
  notice_.clear();
  const UpEntry up = UpEntryFor(folder);
  if (!up.target.empty()) entries_.push_back({up.target, "...", up.icon, false});
  folderEnd_ = entries_.size();
  listed_ = 0;
  EnsureRows();
  UpdateExtent();
  // Laid out at once so the first frame shows the list, and again once the old entries are gone.
  Relayout();
  doAlpha = 1;
}

void FileBrowser::Append(Stream::Part& part) {
  if (!part.folders.empty()) {
    const std::size_t at = folderEnd_;
    const float pitch = RowPitch();
    // Folders go before the files already shown; whoever looks at those keeps them in place.
    const bool inFiles = ui_grid && scrollView &&
                         (ui_grid->localPosition.y - scrollView->ViewRect().yMax()) / pitch >= static_cast<float>(at);
    std::vector<Entry> folders;
    folders.reserve(part.folders.size());
    for (ListedEntry& entry : part.folders)
      folders.push_back({std::move(entry.path), std::move(entry.name), {}, false});
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(folders.begin()),
                    std::make_move_iterator(folders.end()));
    folderEnd_ += folders.size();
    listed_ += folders.size();
    if (inFiles) ui_grid->localPosition.y += static_cast<float>(folders.size()) * pitch;
    // Every row from there on shows another entry now.
    std::fill(boundTo_.begin(), boundTo_.end(), kUnbound);
    bindStale_ = true;
  }
  const std::string fileIcon = FileIcon();
  for (ListedEntry& entry : part.files)
    entries_.push_back({std::move(entry.path), std::move(entry.name), fileIcon, true});
  listed_ += part.files.size();
  EnsureRows();
  UpdateExtent();
  if (scrollView) scrollView->UpdateScrollbars();
}

// A deep path keeps the label's size and its end (the folder listed, the notice): its start goes.
void FileBrowser::ShowFolderLine(const std::string& folder, const std::string& note) {
  if (!folderLabel) return;
  folderLabel->text = engine::ElideStart(note.empty() ? folder : folder + "   (" + note + ")", folderLabel->width,
                                         static_cast<float>(folderLabel->fontSize));
}

void FileBrowser::EnsureRows() {
  if (!ui_grid || !itemTemplate || entries_.empty()) return;
  if (auto* grid = ui_grid->GetComponent<engine::Grid>()) grid->SetEnabled(false);  // rows place themselves
  const float pitch = RowPitch();
  const float viewHeight = scrollView ? scrollView->ViewRect().height : 0;
  // Enough rows to cover the view, a row of margin at each end and one row cut in half.
  const auto inView = static_cast<std::size_t>(std::ceil(viewHeight / pitch));
  const std::size_t count = std::min(entries_.size(), inView + 3);
  if (rows_.size() >= count) return;
  bindStale_ = true;
  while (rows_.size() < count) {
    const std::size_t row = rows_.size();
    engine::Node& node = engine::Node::Instantiate(itemTemplate, ui_grid);
    if (row == 0)
      if (engine::Node* picture = node.Child(1))
        if (auto* sprite = picture->GetComponent<engine::Sprite>()) templateIcon_ = sprite->spriteName;
    if (auto* drag = node.GetComponent<engine::DragScrollView>()) drag->scrollView = scrollView;
    if (auto* button = node.GetComponent<engine::Button>())
      button->onClick.SubscribeForever([this, row] {
        if (row < boundTo_.size()) Activate(boundTo_[row]);
      });
    rows_.push_back(&node);
    boundTo_.push_back(kUnbound);
  }
}

// The extent spans the rows' frames from the first entry's top to the last one's bottom.
void FileBrowser::UpdateExtent() {
  if (!ui_grid || rows_.empty()) return;
  const float pitch = RowPitch();
  const auto* frame = rows_.front()->GetComponent<engine::Widget>();
  const engine::Vec2 rowSize = frame ? engine::Vec2{frame->width, frame->height} : engine::Vec2{0, pitch};
  const float span = static_cast<float>(entries_.size() - 1) * pitch;
  if (!extent_) extent_ = &engine::Node::Create("Extent", ui_grid);
  extent_->localPosition = {0, -span / 2};
  auto* widget = extent_->GetComponent<engine::Widget>();
  if (!widget) widget = &extent_->AddComponent<engine::Widget>();
  widget->SetSize(rowSize.x, span + rowSize.y);
}

void FileBrowser::Activate(std::size_t index) {
  if (closing_ || index >= entries_.size()) return;
  // Copied: a listing replaces the entries.
  const Entry entry = entries_[index];
  if (entry.isFile) {
    PickFile(entry.target);
  } else {
    DirLoad(entry.target);
  }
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
  if (tween) tween->onFinished.SubscribeForever([self] { engine::Node::Destroy(self); });
  shell::BackButton::RemoveAction(std::exchange(backAction_, 0));
  OnClosing();
  if (tween) {
    tween->PlayReverse();
  } else {
    engine::Node::Destroy(self);
  }
}

}  // namespace media
