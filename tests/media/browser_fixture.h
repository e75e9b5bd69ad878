/*
 * Supplies tests with generated audio, files on disk and a popup browser they can drive without a
 * screen. Constructing BrowserWorld subscribes to the log and loads a scene whose loader sets
 * root; Open then instantiates the hand-built template below root, so the world has to exist
 * before a dialog does. Entries and Labels read the dialog's listing, while Click goes through the
 * row node's button. Refusing replaces the folder read beneath that listing, and files made
 * through the world live in its temporary folder.
 */
#pragma once
// A small world for the file browser tests: the menu scene (build index 1) with "UI Root" and a
// BackButton, a hand-built browser template with the six children the browser expects (backdrop,
// window, list with its grid, scroll bar, cancel button, loading overlay), a temporary folder
// and the log lines. Browsers can be told that chosen folders refuse access.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/drag_scroll_view.h"
#include "engine/ui/grid.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/scroll_bar.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/sprite.h"
#include "engine/ui/texture_widget.h"
#include "engine/ui/tween_scale.h"
#include "media/ui_open_file_dialog.h"
#include "media/ui_open_file_dialog_classic.h"
#include "media_test_files.h"
#include "shell/back_button.h"
#include "support/ui_world.h"

namespace browser_test {

// A 16-bit PCM WAV file of a sine tone.
inline std::string SineWav(double seconds, double hz, int rate = 44100, int channels = 2) {
  // A fraction of a frame is cut off. Three seconds at 44100 Hz give 132300 frames, and two
  // channels of two bytes make dataBytes 529200.
  const auto frames = static_cast<std::uint32_t>(seconds * rate);
  const std::uint32_t dataBytes = frames * channels * 2;
  std::string out;
  // Shifting the low byte out first gives the little-endian order WAV needs, whatever the host's
  // own order: 44100 (0xAC44) is stored as 44 AC 00 00.
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
  };
  auto u16 = [&](std::uint16_t v) {
    for (int i = 0; i < 2; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
  };
  out += "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the
  // data header make 36.
  u32(36 + dataBytes);
  out += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(static_cast<std::uint16_t>(channels));
  u32(static_cast<std::uint32_t>(rate));
  u32(static_cast<std::uint32_t>(rate * channels * 2));
  u16(static_cast<std::uint16_t>(channels * 2));
  u16(16);
  out += "data";
  u32(dataBytes);
  for (std::uint32_t i = 0; i < frames; ++i) {
    // A peak of 12000 stays inside the 16-bit limit of 32767, so the cast cannot overflow; it is
    // about 0.37 of full scale.
    const auto v = static_cast<std::int16_t>(12000 * std::sin(2 * 3.14159265358979 * hz * i / rate));
    for (int c = 0; c < channels; ++c) u16(static_cast<std::uint16_t>(v));
  }
  return out;
}

// A browser variant whose listings of the folders in `denied` fail with access denied.
template <typename Dialog>
class Refusing : public Dialog {
 public:
  // Compared as exact strings with the path the dialog asks for, so another spelling of the same
  // folder is not refused.
  std::set<std::string> denied;
  // Filled in call order and before the refusal check, so refused attempts are recorded too.
  std::vector<std::string> reads;

 protected:
  media::FolderListing ReadFolder(const std::string& path, const media::FolderListing::Filter& accept,
                                  const media::FolderListing::Batch& batch) override {
    reads.push_back(path);
    if (!denied.count(path)) return Dialog::ReadFolder(path, accept, batch);
    media::FolderListing refused;
    refused.error = media::FolderListing::Error::AccessDenied;
    refused.errorText = path + ": Permission denied";
    return refused;
  }
};

struct Entry {
  std::string name;  // the target
  std::string label;
  std::string icon;
  bool operator==(const Entry&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Entry's namespace.
inline void PrintTo(const Entry& e, std::ostream* os) {
  *os << "{" << e.name << ", " << e.label << ", " << e.icon << "}";
}

class BrowserWorld {
 public:
  BrowserWorld() {
    shell::BackButton::Forget();
    // Subscribed before the scenes load, so lines logged meanwhile are kept. The callback holds
    // this, so the world must stay at one address.
    logHandle_ = engine::Log::messageReceived.Subscribe(
        [this](const std::string& text, const std::string&, engine::LogLevel) { lines.push_back(text); });
    world.LoadList({{"Boot", [] {}},
                    {"Launch", [] {}},
                    {"Console",
                     [this] {
                       // Console's loader is the one place that sets root; the other two build
                       // nothing and would leave it null.
                       root = &engine::Node::Create("UI Root");
                       engine::Node::Create("Back").AddComponent<shell::BackButton>();
                     }}},
                   shell::BackButton::menuScene);
  }
  ~BrowserWorld() {
    // Unsubscribing comes first, so lines logged while the scenes unload do not reach a world
    // being torn down.
    logHandle_.Reset();
    engine::SceneManager::UnloadAll();
    shell::BackButton::Forget();
    engine::Input::Reset();
  }

  // The builder captures nothing, so each instantiation makes its own popup. The children come
  // before the dialog because its fields point at them.
  template <typename Dialog>
  static engine::NodeTemplate Template() {
    return {"PopupOpenFile", [](engine::Node& popup) {
              auto& tween = popup.AddComponent<engine::TweenScale>();
              tween.from = {0.5f, 0.5f};
              tween.duration = 0.1f;
              popup.localScale = tween.from;
              engine::Node& backdrop = engine::Node::Create("Backdrop", &popup);
              backdrop.AddComponent<engine::TextureWidget>().depth = 8;
              auto& backdropButton = backdrop.AddComponent<engine::Button>();
              engine::Node::Create("Window", &popup).AddComponent<engine::Widget>().SetSize(700, 500);
              engine::Node& list = engine::Node::Create("List", &popup);
              list.AddComponent<engine::Widget>().SetSize(600, 320);
              list.AddComponent<engine::ScrollView>();
              engine::Node& grid = engine::Node::Create("Grid", &list);
              auto& layout = grid.AddComponent<engine::Grid>();
              layout.arrangement = engine::Grid::Arrangement::Vertical;
              // In a list 320 high, five cells of 64 fit; the rows are 60 high, which leaves 4
              // between them.
              layout.cellHeight = 64;
              engine::Node& bar = engine::Node::Create("ScrollBar", &popup);
              bar.AddComponent<engine::Widget>().SetSize(12, 320);
              list.GetComponent<engine::ScrollView>()->verticalScrollBar = &bar.AddComponent<engine::ScrollBar>();
              engine::Node& cancel = engine::Node::Create("CancelBtn", &popup);
              cancel.AddComponent<engine::Widget>().SetSize(200, 50);
              auto& cancelButton = cancel.AddComponent<engine::Button>();
              engine::Node::Create("Loading", &popup).AddComponent<engine::Panel>().alpha = 0;

              auto& dialog = popup.AddComponent<Dialog>();
              dialog.ui_grid = &grid;
              dialog.scroll_bar = &bar;
              dialog.mCancel = &cancelButton;
              dialog.mBackgroud = &backdropButton;
              dialog.itemTemplate = {"Entry", [](engine::Node& entry) {
                                       auto& frame = entry.AddComponent<engine::Widget>();
                                       frame.SetSize(600, 60);
                                       frame.depth = 9;  // above the backdrop, as in the console
                                       entry.AddComponent<engine::Button>();
                                       entry.AddComponent<engine::DragScrollView>();
                                       // Click reads the label through Child(0), so this has to
                                       // stay the first child created.
                                       engine::Node::Create("Label", &entry).AddComponent<engine::Label>();
                                       // Entries reports this same name for an entry without an
                                       // icon, so the two have to change together.
                                       engine::Node::Create("Icon", &entry).AddComponent<engine::Sprite>().spriteName =
                                           "icon-folder";
                                     }};
            }};
  }

  template <typename Dialog>
  Dialog& Open() {
    engine::Node& popup = engine::Node::Instantiate(Template<Dialog>(), root);
    return *popup.GetComponent<Dialog>();
  }

  // Every entry of the listing, as its row shows it (the template's folder icon when the entry
  // names none).
  static std::vector<Entry> Entries(const media::FileBrowser& dialog) {
    std::vector<Entry> out;
    for (const auto& e : dialog.entries()) out.push_back({e.target, e.label, e.icon.empty() ? "icon-folder" : e.icon});
    return out;
  }
  static std::vector<std::string> Labels(const media::FileBrowser& dialog) {
    std::vector<std::string> out;
    for (const Entry& e : Entries(dialog)) out.push_back(e.label);
    return out;
  }
  // Scrolls to the entry labelled `label` and clicks its row; false when there is none.
  static bool Click(media::FileBrowser& dialog, const std::string& label) {
    const auto& entries = dialog.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].label != label) continue;
      // RowFor can return null, so the entry is brought into view before its row is asked for.
      // Where labels repeat, the first match is taken.
      dialog.ShowEntry(i);
      engine::Node* row = dialog.RowFor(i);
      // The row's own text is checked as well, so a row showing another entry makes Click fail
      // instead of opening the wrong one.
      if (!row || row->Child(0)->GetComponent<engine::Label>()->text != label) return false;
      row->GetComponent<engine::Button>()->Click();
      return true;
    }
    return false;
  }
  // The default is the template's name with the suffix an instantiated node gets.
  static bool IsOpen(const std::string& name = "PopupOpenFile(Clone)") { return engine::Node::Find(name) != nullptr; }

  // Counts lines, not occurrences: a line holding the text twice adds one.
  int LinesWith(const std::string& text) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }

  // Writes `bytes` bytes (zeros, without using the disk for them) at `name` in the folder.
  std::string File(const std::string& name, std::uintmax_t bytes = 16) {
    std::string path = dir / name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream closes at the end of this statement, so the byte is on file before the
    // resize. The default 16 gives 'x' and 15 zeros; 0 gives an empty file.
    std::ofstream(path, std::ios::binary).put('x');
    std::filesystem::resize_file(path, bytes);
    return path;
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = dir / name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string Folder(const std::string& name) {
    std::string path = dir / name;
    std::filesystem::create_directories(path);
    return path;
  }

  testing_support::UiWorld world;
  media_test::TempDir dir;
  engine::Node* root = nullptr;
  // Declared before logHandle_, so it is destroyed after the subscription that writes to it.
  std::vector<std::string> lines;

 private:
  engine::Subscription logHandle_;
};

// As root every folder can be read; this drops to an unprivileged user for its lifetime.
class Unprivileged {
 public:
  Unprivileged() : wasRoot_(geteuid() == 0) {
    // A failed switch clears the flag, so the destructor has nothing to undo.
    if (wasRoot_ && seteuid(65534) != 0) wasRoot_ = false;
  }
  ~Unprivileged() {
    // seteuid changed just the effective user, so the process may still return to root here.
    if (wasRoot_) (void)seteuid(0);
  }
  // A copy would bring root back when it was destroyed, while the first object was still in scope.
  Unprivileged(const Unprivileged&) = delete;
  Unprivileged& operator=(const Unprivileged&) = delete;

  // False when this process still reads every folder (root that may not change its user).
  static bool Possible() {
    if (geteuid() != 0) return true;
    Unprivileged probe;
    // The result is computed before probe is destroyed, so it shows the user in force during the
    // drop.
    return geteuid() != 0;
  }

 private:
  bool wasRoot_;
};

}  // namespace browser_test
