#pragma once
// The mix recording's part of the console's screen. Main thread.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "engine/audio/sound_clip.h"
#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {
class Label;
class Node;
}  // namespace engine

namespace media {

class AudioListenerRecorder;
class SaveDialogView;
class SaveWav;

// The mix recorder's takes (the microphone's clips have other names).
bool IsMixTake(const engine::SoundClipPtr& clip);
// "MM:SS" of a time in seconds.
std::string ClockText(double seconds);

// The recording's state in the top bar, the "Saving" progress and the save results. When the
// recorder stops by itself at the limit, the record button is pressed for it so the dialog shows.
// A failed save of the mix reopens the dialog with the reason and the folder, and offers the
// application's own folder when another one failed; a saved mix is let go of, so its memory
// returns to the system. A take that leaves the voice unsaved (a newer take came, or its save
// failed while another was on the voice) waits its turn: once the voice is free again it comes
// back with its own retry dialog, so no failed save is dropped. Samples the recorder ever lost
// are reported on screen. At the length limit the take is saved and the next one starts at once.
class RecordingStatus : public engine::Component {
 public:
  AudioListenerRecorder* recorder = nullptr;
  SaveWav* writer = nullptr;
  // The record button: whether it shows a recording, and a press of it.
  std::function<bool()> recordButtonOn;
  std::function<void()> pressRecordButton;
  engine::Label* recTime = nullptr;
  engine::Label* saving = nullptr;
  engine::Label* result = nullptr;
  engine::Label* dialogTitle = nullptr;
  engine::Label* dialogSize = nullptr;
  engine::Node* dialog = nullptr;
  SaveDialogView* dialogView = nullptr;

  void Start() override;

  // Mix takes not on the voice and not saved yet.
  size_t waitingTakes() const { return waiting_.size(); }
  // `text` in the results line for `seconds` (other recordings' news: the microphone's).
  void ShowFor(const std::string& text, double seconds);

  // The fallback button: the same recording into the application's own folder.
  void SaveInPersistentFolder();

  void Update() override;

 private:
  struct Waiting {
    engine::SoundClipPtr clip;
    std::string reason;  // why its last save failed, with the folder; empty: never tried
    std::string folder;
  };
  engine::Subscription saveCompleted_, saveFailed_;
  engine::SoundClipPtr VoiceClip() const;
  // The retry dialog for the take on the voice (`why` empty: it was never tried).
  void OfferRetry(const std::string& why, const std::string& folder);
  // A take the voice held that went without being saved or let go (a newer take replaced it).
  void KeepTakesThatLeftTheVoice();
  static bool SameFolder(const std::string& a, const std::string& b);
  void LetGoOfTheMix();
  void ReportLostSamples();
  void Show(const std::string& text);
  bool shownBefore_ = false;
  double resultLeft_ = 0;
  std::string failure_;
  uint64_t lostShown_ = 0;
  const engine::SoundClip* sizedClip_ = nullptr;
  engine::SoundClipPtr shownClip_;
  std::deque<Waiting> waiting_;
};

}  // namespace media
