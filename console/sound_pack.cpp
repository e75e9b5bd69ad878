#include "console/sound_pack.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>

#include "console/add_track_target.h"
#include "console/file_dialog.h"
#include "engine/audio/audio_decoder.h"
#include "engine/audio/audio_length.h"
#include "engine/audio/audio_voice.h"
#include "engine/audio/clip_folder_load.h"
#include "engine/audio/clip_stream.h"
#include "engine/core/background_releaser.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/resources.h"
#include "engine/ui/localization.h"
#include "engine/web/web_fetch.h"

namespace console {
namespace {

constexpr int kFirstPresetFolder = 4;
constexpr const char* kPadFolder = "Snd/Oneshots";

// Everything from the file name's last dot on; empty when the name has no dot.
std::string Extension(const std::string& path) {
  const std::string name = SoundPack::DisplayName(path);
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

// A picked file decodes only when its extension is exactly ".mp3" or ".wav".
engine::AudioType PickedFileType(const std::string& path) {
  const std::string ext = Extension(path);
  if (ext == ".mp3") return engine::AudioType::Mpeg;
  if (ext == ".wav") return engine::AudioType::Wav;
  return engine::AudioType::Unknown;
}

// The number of a folder named "preset<N>", else -1.
int PresetNumber(const std::string& name) {
  if (name.rfind("preset", 0) != 0 || name.size() == 6) return -1;
  try {
    return std::stoi(name.substr(6));
  } catch (const std::exception&) {
    return -1;
  }
}

}  // namespace

std::string SoundPack::PresetFolder(int num) { return "Snd/preset" + std::to_string(num + kFirstPresetFolder - 1); }

std::string SoundPack::DisplayName(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

SoundPack::SoundPack() : songs(&presets[0]) {}

SoundPack::~SoundPack() = default;

void SoundPack::Awake() {
  FillSlot(presets[0], engine::LoadAllClips(PresetFolder(1)), PresetFolder(1));
  songs = &presets[0];
  currentPreset_ = 1;
  RebuildNames();
}

std::vector<std::string> SoundPack::MissingPacks() {
  std::vector<std::string> folders;
  for (int num = 1; num <= kPresetCount; ++num) folders.push_back(PresetFolder(num));
  folders.push_back(kPadFolder);
  std::vector<std::string> missing;
  for (const std::string& folder : folders) {
    const auto entries = engine::Resources::List(folder);
    const bool audio = std::any_of(entries.begin(), entries.end(), [](const engine::ResourceEntry& e) {
      return engine::AudioTypeFromExtension(e.fileName) != engine::AudioType::Unknown;
    });
    if (!audio) missing.push_back(folder.substr(folder.rfind('/') + 1));
  }
  return missing;
}

// Without its packs the console starts with empty playlists and silent pads: that is said once.
void SoundPack::Start() {
  const std::vector<std::string> missing = MissingPacks();
  if (missing.empty()) return;
  // Runs of presets read "preset4-preset15".
  std::string list;
  for (size_t i = 0; i < missing.size(); ++i) {
    size_t last = i;
    while (last + 1 < missing.size() && missing[last + 1] == "preset" + std::to_string(PresetNumber(missing[last]) + 1))
      ++last;
    list += (list.empty() ? "" : ", ") + missing[i] + (last > i + 1 ? "-" + missing[last] : "");
    if (last > i + 1) i = last;
  }
  engine::Log::Warning("SoundPack: the data folder " + engine::Paths::DataPath() +
                       " has no sound packs in Snd/: " + list);
  packsMissing.Raise(engine::Localization::Format("packs.missing", "Sound packs missing: {0}", {list}));
}

// A run on a fixed frame clock must be repeatable: there the switch completes in the first frame
// after the request, however long the decoding takes; a real-time run keeps playing meanwhile.
void SoundPack::Update() {
  if (!pending_) return;
  const auto* engine = engine::Engine::Instance();
  if (engine && engine->Options().fixedFrameSeconds) pending_->Wait();
  if (pending_->isDone()) Swap();
}

void SoundPack::ChangePreset(int Num, std::function<void()> onSwapped) {
  const bool known = Num >= 1 && Num <= kPresetCount;
  // Destroying a running load cancels it; the newest request wins.
  pending_ = std::make_unique<engine::ClipFolderLoad>(PresetFolder(known ? Num : 1));
  pendingNum_ = known ? Num : 0;
  if (onSwapped) pendingCallbacks_.push_back(std::move(onSwapped));
}

void SoundPack::Swap() {
  std::unique_ptr<engine::ClipFolderLoad> load = std::move(pending_);
  ClipList clips = load->Take();
  load.reset();
  const int num = pendingNum_ == 0 ? 1 : pendingNum_;
  if (pendingNum_ != 0) {
    for (int i = 0; i < kPresetCount; ++i)
      if (i != num - 1)
        for (auto& place : presets[i]) place.reset();
    engine::Resources::UnloadUnusedAssets();
  }
  FillSlot(presets[num - 1], std::move(clips), PresetFolder(num));
  songs = &presets[num - 1];
  currentPreset_ = num;
  RebuildNames();
  auto callbacks = std::move(pendingCallbacks_);
  pendingCallbacks_.clear();
  for (auto& callback : callbacks) callback();
}

void SoundPack::FillSlot(ClipList& slot, ClipList clips, const std::string& folder) {
  // The console is built with one place per clip; a scene that says otherwise is told, and the
  // folder wins so that every song position holds a clip.
  if (!slot.empty() && slot.size() != clips.size())
    engine::Log::Warning("SoundPack: " + folder + " holds " + std::to_string(clips.size()) + " clips for " +
                         std::to_string(slot.size()) + " places");
  slot = std::move(clips);
}

void SoundPack::RebuildNames() {
  nameTrack.clear();
  nameTrack.reserve(songs->size());
  for (const auto& clip : *songs) nameTrack.push_back(clip ? clip->name() : std::string());
}

void SoundPack::LoadRes2() { FillSlot(padSounds, engine::LoadAllClips(kPadFolder), kPadFolder); }

void SoundPack::AddTrack(const std::string& path, engine::Node* disk) {
  isLoaded = false;
  loading.Raise(true);
  StartCoroutine(LoadAudioFile(path, disk));
}

engine::AudioType SoundPack::DecodeTypeOf(const std::string& path) const {
  const engine::AudioType picked = PickedFileType(path);
  if (picked != engine::AudioType::Unknown || !IsLibraryFile(path)) return picked;
  return engine::AudioTypeFromExtension(path);
}

bool SoundPack::IsLibraryFile(const std::string& path) const {
  return std::find(libraryFiles_.begin(), libraryFiles_.end(), path) != libraryFiles_.end();
}

engine::Routine SoundPack::FetchClip(std::string path, engine::SoundClipPtr& out) {
  out = nullptr;
  const engine::AudioType type = DecodeTypeOf(path);
  const std::string addresses[] = {"file://" + path, "file://" + path, "file:///" + path, path};
  for (const std::string& address : addresses) {
    engine::WebFetch fetch =
        type == engine::AudioType::Unknown ? engine::WebFetch(address) : engine::WebFetch::Audio(address, type);
    co_await fetch;
    if (!fetch.error().empty()) {
      engine::Log::Warning(fetch.error());
      continue;
    }
    if (type == engine::AudioType::Unknown) {
      engine::Log::Warning("SoundPack: " + path + " is " + NotDecodedReason(path) + "; not decoded");
      co_return;
    }
    out = fetch.audioClip(type);
    if (!out) engine::Log::Warning("SoundPack: " + path + " does not decode: " + fetch.audioError());
    // The body of a long WAV is as big as its clip: it is freed off this thread.
    engine::BackgroundReleaser::Shared().Release(fetch.TakeHeld());
    co_return;
  }
  engine::Log::Warning("SoundPack: gave up loading " + path);
}

engine::Routine SoundPack::OpenLongFile(std::string path, engine::SoundClipPtr& out) {
  out = nullptr;
  const engine::AudioType type = DecodeTypeOf(path);
  std::future<engine::SoundClipPtr> opening =
      std::async(std::launch::async, [path, type, above = streamAboveSeconds]() -> engine::SoundClipPtr {
        const engine::AudioLength length = engine::MeasureAudioFile(path, type);
        if (!length.error.empty() || length.seconds <= above) return nullptr;
        std::string error;
        auto stream = engine::ClipStream::Open(path, type, error);
        if (!stream) engine::Log::Warning("SoundPack: " + path + " cannot be streamed: " + error);
        return engine::SoundClip::CreateStreamed(std::filesystem::path(path).stem().string(), std::move(stream));
      });
  while (opening.wait_for(std::chrono::seconds(0)) != std::future_status::ready) co_await engine::EndOfFrame();
  out = opening.get();
}

engine::Routine SoundPack::LoadAudioFile(std::string _path, engine::Node* disk) {
  engine::SoundClipPtr clip;
  if (IsLibraryFile(_path)) co_await OpenLongFile(_path, clip);
  if (!clip) co_await FetchClip(_path, clip);
  if (clip) {
    // The clip replaced may be an hour of audio that nothing else holds.
    engine::BackgroundReleaser::Shared().Release(std::move(new_clip));
    new_clip = clip;
    if (auto* voice = disk ? disk->GetComponent<engine::AudioVoice>() : nullptr) {
      voice->SetClip(new_clip);
      deckLoaded.Raise(_path, disk);
    }
  } else {
    MarkUnplayable(_path);  // the deck keeps its clip; the waiting entry does not start it
  }
  isLoaded = true;
  loading.Raise(false);
  engine::Resources::UnloadUnusedAssets();
}

engine::Routine SoundPack::LoadAudioFile2(std::string path) {
  // Only the length is wanted: it comes from the MPEG frame headers or the WAV header, read on
  // a worker, and the file is decoded once, when a deck loads it.
  const std::size_t place = measuresStarted_++;
  const engine::AudioType type = DecodeTypeOf(path);
  std::future<engine::AudioLength> measuring =
      std::async(std::launch::async, [path, type] { return engine::MeasureAudioFile(path, type); });
  while (measuring.wait_for(std::chrono::seconds(0)) != std::future_status::ready) co_await engine::EndOfFrame();
  const engine::AudioLength length = measuring.get();
  while (durationLoadTrack.size() < place) co_await engine::EndOfFrame();
  if (length.error.empty()) {
    durationLoadTrack.push_back(static_cast<float>(length.seconds));
    co_return;
  }
  if (type == engine::AudioType::Unknown) {
    engine::Log::Warning("SoundPack: " + path + " is " + NotDecodedReason(path) + "; not decoded");
  } else if (std::error_code ec; std::filesystem::is_regular_file(path, ec)) {
    engine::Log::Warning("SoundPack: " + path + " does not decode: " + length.error);
  } else {
    // Unreadable: the fetch's attempts say why, each in the log.
    engine::SoundClipPtr unused;
    co_await FetchClip(path, unused);
  }
  durationLoadTrack.push_back(0.0f);
  MarkUnplayable(path);
}

bool SoundPack::IsUnplayable(const std::string& path) const {
  return std::find(unplayable_.begin(), unplayable_.end(), path) != unplayable_.end();
}

void SoundPack::MarkUnplayable(const std::string& path) {
  if (IsUnplayable(path)) return;
  unplayable_.push_back(path);
  const std::string message = DisplayName(path) + " cannot be played: it is unreadable or not " +
                              (IsLibraryFile(path) ? "MP3, WAV, FLAC, Ogg Vorbis or Opus" : "MP3 or WAV") + " audio";
  engine::Log::Warning("SoundPack: " + message);
  fileFailed.Raise(message);
}

bool SoundPack::BrowserOpen() {
  const engine::Node* open = engine::Node::Find(kBrowserNode);
  return open && !open->isDestroyed();
}

void SoundPack::ShowOpenFileDialog() {
  if (!browserTemplate) {
    engine::Log::Warning("SoundPack: no browser template is set");
    return;
  }
  // The browser is modal: while one is open no second one opens.
  if (BrowserOpen()) return;
  engine::Node& browser = engine::Node::Instantiate(browserTemplate, &node());
  auto* dialog = browser.GetComponentInChildren<FileDialog>(true);
  if (!dialog) {
    engine::Log::Warning("SoundPack: the browser template has no file dialog");
    return;
  }
  // The handlers run while the browser still exists. The file goes to the deck whose button
  // opened this browser, whatever was pressed since.
  fileSelected_ = dialog->FileSelected().Subscribe([this, dialog, opener = namePressedBtn] {
    namePressedBtn = opener;
    AddLoadedFile(dialog->SelectedPath());
  });
}

std::string SoundPack::NotDecodedReason(const std::string& path) const {
  return IsLibraryFile(path) ? "not MP3, WAV, FLAC, Ogg Vorbis or Opus" : "neither .mp3 nor .wav";
}

void SoundPack::AddLibraryFile(const std::string& path) {
  if (!IsLibraryFile(path)) libraryFiles_.push_back(path);
  AddLoadedFile(path);
}

void SoundPack::AddLoadedFile(const std::string& path) {
  pathLoadTrack.push_back(path);
  nameLoadTrack.push_back(DisplayName(path));
  StartCoroutine(LoadAudioFile2(path));
  AddTrackTarget* button = namePressedBtn == "RightAddTrackBtn" ? RightAddTrackBtn : LeftAddTrackBtn;
  if (button) {
    button->AddObject();
    fileAdded.Raise(nameLoadTrack.back(), button == LeftAddTrackBtn);
  } else {
    engine::Log::Warning("SoundPack: no add-track button is linked for " +
                         (namePressedBtn.empty() ? std::string("LeftAddTrackBtn") : namePressedBtn));
  }
}

}  // namespace console
