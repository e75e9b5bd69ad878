/*
 * Supplies the browser's rules for going up and for listing files, and turns a pick into a clip on
 * the scene's voice. ChooseFile shows the overlay and starts Load, a routine that fetches the
 * file, decodes it, hands over the clip and closes the browser. A failed fetch or decode ends the
 * routine early, before the voice is touched.
 */
#include "media/ui_open_file_dialog.h"

#include "engine/audio/audio_decoder.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/resources.h"
#include "engine/store/settings_store.h"
#include "engine/ui/panel.h"
#include "engine/web/web_fetch.h"

namespace media {
namespace {

// Counts among this node's children, so reordering them changes which panel serves as the overlay.
constexpr std::size_t kOverlayChild = 5;

bool IsMacOS() { return engine::Device::Platform() == "macos"; }

// The decoder is picked by the text after the path's last ".".
engine::AudioType TypeOf(const std::string& path) {
  const auto dot = path.rfind('.');
  const std::string ext = dot == std::string::npos ? std::string() : path.substr(dot + 1);
  // The match is case-sensitive: "a.MP3" gives Unknown, as does a path without a dot.
  if (ext == "mp3") return engine::AudioType::Mpeg;
  if (ext == "wav") return engine::AudioType::Wav;
  return engine::AudioType::Unknown;
}

}  // namespace

FileBrowser::UpEntry UIOpenFileDialog::UpEntryFor(const std::string& path) {
  const std::string parent = UpFolder(path);
  // An empty entry means there is no way up: the folder is its own parent or the search root.
  if (parent == path || path == SearchRootPath()) return {};
  engine::Log::Info(parent);
  return {parent, "Back@4x 1"};
}

bool UIOpenFileDialog::Accepts(const std::string& path, std::uintmax_t size) const {
  const std::string postfix = GetPostfixByPath(path);
  if (size > kMaxFileBytes) return false;
  return (postfix == "mp3" && !IsMacOS()) || postfix == "wav";
}

void UIOpenFileDialog::ChooseFile(const std::string& path) {
  filePath = path;
  SetOverlay(1);
  LoadAudioFile(filePath);
}

void UIOpenFileDialog::LoadAudioFile(const std::string& path) { StartCoroutine(Load(path)); }

// The path is taken by value because the routine outlives the caller's argument across its waits.
engine::Routine UIOpenFileDialog::Load(std::string path) {
  const engine::AudioType type = TypeOf(path);
  const std::string addresses[] = {"file://" + path, "file://" + path, "file:///" + path};
  engine::WebFetch fetch;
  for (const std::string& address : addresses) {
    fetch = type == engine::AudioType::Unknown ? engine::WebFetch(address) : engine::WebFetch::Audio(address, type);
    co_await fetch;
    if (fetch.error().empty()) break;
    engine::Log::Warning(fetch.error());
  }
  if (!fetch.error().empty()) {
    engine::Log::Warning("File browser: could not load " + path);
    engine::Resources::UnloadUnusedAssets();
    co_return;
  }
  NewClip = fetch.audioClip(type);
  while (fetch.progress() < 1) co_await engine::EndOfFrame();
  if (!NewClip) {
    // Nothing playable: the voice keeps its clip and the browser stays open for another pick.
    engine::Log::Warning("File browser: " + path + " does not decode: " + fetch.audioError());
    SetOverlay(0);
    engine::Resources::UnloadUnusedAssets();
    co_return;
  }
  engine::Node* sound = engine::Node::Find("Sound");
  auto* voice = sound ? sound->GetComponent<engine::AudioVoice>() : nullptr;
  // A missing node or voice does not stop the routine: the clip stays in NewClip and the browser
  // still closes.
  if (voice) {
    voice->SetClip(NewClip);
  } else {
    engine::Log::Warning("File browser: there is no voice on a node named \"Sound\"");
  }
  engine::Log::Info(NewClip->name());
  // No member is used after this call, so the rest does not depend on the browser still existing.
  OnCancel();
  engine::Resources::UnloadUnusedAssets();
}

void UIOpenFileDialog::OnClosing() {
  engine::SettingsStore::SetInt("open", 0);
  SetOverlay(0);
}

engine::Panel* UIOpenFileDialog::Overlay() const {
  engine::Node* child = node().Child(kOverlayChild);
  // Null when the child or its panel is missing; SetOverlay then does nothing.
  return child ? child->GetComponent<engine::Panel>() : nullptr;
}

void UIOpenFileDialog::SetOverlay(float alpha) {
  if (engine::Panel* overlay = Overlay()) overlay->alpha = alpha;
}

}  // namespace media
