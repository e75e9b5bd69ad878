#pragma once
// The track library on "UI Root": the twelve preset slots and the current preset's songs, the
// pad samples, and the device files the user has added (three index-aligned lists; entry k is
// the file with loaded-track number 30 + k). Clips are shared with the voices that play them.
// Main thread only; preset folders are decoded on worker threads and swapped in on a frame.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/track.h"
#include "engine/audio/audio_decoder.h"
#include "engine/audio/sound_clip.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/node.h"
#include "engine/core/routine.h"

namespace engine {
class ClipFolderLoad;
}

namespace console {

class AddTrackTarget;

class SoundPack : public engine::Component {
 public:
  using ClipList = std::vector<engine::SoundClipPtr>;
  static constexpr int kPresetCount = 12;

  // The resource folder of preset `num` (1 ... 12): "Snd/preset4" ... "Snd/preset15".
  static std::string PresetFolder(int num);
  // The text after the last '/' of a path (the whole path when it has none).
  static std::string DisplayName(const std::string& path);

  SoundPack();
  ~SoundPack() override;

  // presets[n - 1] is the slot of preset n. A slot takes the clip count of its folder when it
  // is filled; the places of the other slots are emptied (no clip) but keep their count.
  std::array<ClipList, kPresetCount> presets;
  // The current preset's slot itself (never null): songs->at(i) is song position i.
  ClipList* songs = nullptr;
  ClipList padSounds;
  std::vector<std::string> nameTrack;

  std::vector<std::string> nameLoadTrack;
  std::vector<std::string> pathLoadTrack;
  std::vector<float> durationLoadTrack;  // seconds; 0 for a file that could not be read
  std::vector<Track> tracks;             // record form; the library keeps it empty

  // The clip most recently decoded by a deck-bound load.
  engine::SoundClipPtr new_clip;
  // False while a deck-bound load runs; every such load sets it true when it ends.
  bool isLoaded = false;
  // Raised with true when AddTrack starts loading a device file and with false once it is done.
  engine::Event<bool> loading;
  std::string namePressedBtn;
  // Raised with a short message for the screen when an added file cannot be played (it is
  // unreadable or does not decode); the file's playlist entry stays, marked as unplayable.
  engine::Event<const std::string&> fileFailed;
  // Raised on the first frame with a message for the screen when preset or pad folders of the
  // data folder hold no audio (the message names them; the log has them too).
  engine::Event<const std::string&> packsMissing;
  // A picked file was listed in a deck's playlist: its display name, and true for the left deck.
  engine::Event<const std::string&, bool> fileAdded;
  // A device file was decoded and put on the voice of a deck (its platter node): its path.
  engine::Event<const std::string&, engine::Node*> deckLoaded;
  // The added file at this path was found not to play (its length measurement or its load failed).
  bool IsUnplayable(const std::string& path) const;

  // Set with the scene.
  engine::NodeTemplate browserTemplate;
  // A library file longer than this streams from disk on a deck instead of being decoded whole.
  double streamAboveSeconds = 600;
  AddTrackTarget* RightAddTrackBtn = nullptr;
  AddTrackTarget* LeftAddTrackBtn = nullptr;

  // Fills the first preset (blocking, decoded in parallel): the console needs songs before its
  // first frame.
  void Awake() override;
  void Start() override;
  // The preset folders ("preset4" ...) and "Oneshots" that hold no audio file, in order.
  static std::vector<std::string> MissingPacks();
  void Update() override;

  // Starts decoding preset `Num`'s folder off the main thread; on the frame it is ready the other
  // slots are emptied, unreferenced assets released, the slot filled, `songs` and `nameTrack`
  // replaced, and then `onSwapped` runs. A newer request replaces a pending one (the pending
  // callbacks still run after the newer swap). A number outside 1 ... 12 reloads preset 1 and
  // leaves the other slots alone.
  void ChangePreset(int Num, std::function<void()> onSwapped = {});
  bool isChangingPreset() const { return pending_ != nullptr; }
  int currentPreset() const { return currentPreset_; }

  // "Snd/Oneshots" into padSounds (blocking).
  void LoadRes2();

  // Sets isLoaded false and starts LoadAudioFile on this component.
  void AddTrack(const std::string& path, engine::Node* disk);
  // Loads a device file and puts it on the voice of `disk`, then sets isLoaded. A file that
  // cannot be read or decoded leaves the voice as it was (and still sets isLoaded).
  engine::Routine LoadAudioFile(std::string _path, engine::Node* disk);
  // Measures a device file, without decoding it, to append its length to durationLoadTrack (0
  // when it cannot be read or is not audio, so the three lists stay aligned). new_clip is left
  // as it was: only a deck-bound load decodes.
  engine::Routine LoadAudioFile2(std::string path);

  // Opens the file browser from `browserTemplate` under this node; its pick runs AddLoadedFile.
  // Opens the browser unless one is open (it is modal); the picked file goes to the deck whose
  // add-track button was named in namePressedBtn when the browser opened.
  void ShowOpenFileDialog();
  // The browser's node while one is open.
  static constexpr const char* kBrowserNode = "PopupOpenFile(Clone)";
  static bool BrowserOpen();
  // The add-file handler: appends the path and its display name, starts measuring the length,
  // and asks the add-track button named in namePressedBtn to add a playlist entry.
  void AddLoadedFile(const std::string& path);
  // A file from the music library: added as a picked file is, but decoded by any format the
  // engine reads (FLAC, Ogg Vorbis and Opus besides MP3 and WAV, the extension in any case).
  void AddLibraryFile(const std::string& path);

 private:
  engine::Subscription fileSelected_;  // the open browser's
  void FillSlot(ClipList& slot, ClipList clips, const std::string& folder);
  void Swap();
  void RebuildNames();
  // Fetches the file under the four addresses in turn and decodes it by its extension; null
  // when every fetch failed or the body is not ".mp3"/".wav" audio.
  engine::Routine FetchClip(std::string path, engine::SoundClipPtr& out);
  // A streamed clip of a library file longer than streamAboveSeconds, opened on a worker; null
  // for a shorter file or one that cannot be streamed.
  engine::Routine OpenLongFile(std::string path, engine::SoundClipPtr& out);

  void MarkUnplayable(const std::string& path);
  engine::AudioType DecodeTypeOf(const std::string& path) const;
  bool IsLibraryFile(const std::string& path) const;
  std::string NotDecodedReason(const std::string& path) const;

  std::vector<std::string> libraryFiles_;  // added through AddLibraryFile

  std::vector<std::string> unplayable_;
  // Measurements run at once on workers but append their lengths in the order they were started.
  std::size_t measuresStarted_ = 0;
  std::unique_ptr<engine::ClipFolderLoad> pending_;
  int pendingNum_ = 0;
  std::vector<std::function<void()>> pendingCallbacks_;
  int currentPreset_ = 1;
};

}  // namespace console
