#pragma once
// Main thread.
#include "engine/audio/sound_clip.h"
#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {
class Node;
}

namespace media {

class AudioListenerRecorder;
class MicrophoneRecord;
class RecordingStatus;
class SaveDialogView;
class SaveWav;

// No quit loses a mix. A quit a person asks for (Escape, Ctrl+Q, the back key) while a mix
// records or waits unsaved opens the save dialog with DISCARD beside SAVE and CANCEL, and quits
// once the choice is made; any other quit (window close, a signal, a script) stops what records,
// saves it (in the application's folder when the music folder refuses it) and quits after.
class RecordingQuitGuard : public engine::Component {
 public:
  RecordingStatus* status = nullptr;  // its recorder, writer, record button and dialog are the guard's
  MicrophoneRecord* mic = nullptr;

  void Start() override;
  void OnDestroy() override;

  // The dialog's DISCARD: the take and its file go, then the program.
  void Discard();

  void Update() override;

 private:
  bool quitting() const;
  engine::SoundClipPtr UnsavedMix() const;
  bool SomethingToSave() const;
  bool AskFirst();
  bool DialogShown() const;
  void SetDialogShown(bool shown);
  void Quit();
  void Hold(bool hold);

  AudioListenerRecorder* recorder = nullptr;
  SaveWav* writer = nullptr;
  engine::Node* dialog = nullptr;
  SaveDialogView* dialogView = nullptr;
  engine::Subscription quitAsked_, completed_, failed_;
  engine::SoundClipPtr lastFailed_;
  const engine::SoundClip* appFolderTried_ = nullptr;
  bool holding_ = false;
  bool quitAfterChoice_ = false;
};

}  // namespace media
