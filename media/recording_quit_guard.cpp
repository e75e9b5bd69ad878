/*
 * Steps in when the program is asked to quit while recordings are unsaved. The quit prompt opens
 * the save dialog for a mix and sets quitAfterChoice_; a completed save or Discard then quits. For
 * a quit already requested, Update stops what records and passes the mix to the writer, while Hold
 * tells the engine to wait. Start copies its collaborators from `status` once, so they must be set
 * by then.
 */
#include "media/recording_quit_guard.h"

#include <ctime>
#include <filesystem>

#include "engine/audio/audio_voice.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/paths.h"
#include "engine/ui/sprite.h"
#include "media/audio_listener_recorder.h"
#include "media/microphone_record.h"
#include "media/recorded_takes.h"
#include "media/recording_status.h"
#include "media/save_dialog_view.h"
#include "media/save_wav.h"

namespace media {

void RecordingQuitGuard::Start() {
  recorder = status->recorder;
  writer = status->writer;
  dialog = status->dialog;
  dialogView = status->dialogView;
  engine::Engine* engine = engine::Engine::Instance();
  if (!engine) return;
  engine->SetQuitPrompt([this](int) { return AskFirst(); });
  quitAsked_ = engine->quitAsked.Subscribe([this] {
    if (SomethingToSave()) Hold(true);
  });
  completed_ = writer->saveCompleted.Subscribe([this](const std::string&) {
    // A microphone save does not end the program, nor does a mix while other takes still wait.
    if (quitAfterChoice_ && IsMixTake(writer->lastOutcome().clip) && status->waitingTakes() == 0) Quit();
  });
  // Holding the clip itself keeps it alive, so Update can tell by comparison that this very take
  // failed.
  failed_ = writer->saveFailed.Subscribe([this](const std::string&) { lastFailed_ = writer->lastOutcome().clip; });
}

void RecordingQuitGuard::OnDestroy() {
  // The prompt and the subscriptions capture `this`, so they must go before the component does.
  if (engine::Engine* engine = engine::Engine::Instance()) engine->SetQuitPrompt(nullptr);
  quitAsked_.Reset();
  completed_.Reset();
  failed_.Reset();
  Hold(false);
}

void RecordingQuitGuard::Discard() {
  if (auto* voice = GetComponent<engine::AudioVoice>()) {
    // The take is dropped before the voice lets go of the clip: the voice may hold the last
    // reference, and an expired clip is no longer found.
    if (voice->clip()) RecordedTakes::Discard(voice->clip().get());
    voice->SetClip(nullptr);
  }
  engine::Log::Info("The recording was discarded");
  SetDialogShown(false);
  Quit();
}

void RecordingQuitGuard::Update() {
  const engine::Engine* engine = engine::Engine::Instance();
  if (quitAfterChoice_) {
    // The failed save's fallback takes the same place.
    dialogView->discardShown = !dialogView->optionalShown;
    // CANCEL: the dialog went without a save under way.
    if (!DialogShown() && !writer->saving() && !quitting()) quitAfterChoice_ = false;
  } else {
    dialogView->discardShown = false;
  }
  // From here on the code runs on every frame of a requested quit.
  if (!engine || !engine->QuitRequested()) return;
  if (mic && mic->Recording) mic->StopRecording();
  if (recorder->recOutput) {
    engine::Log::Info("Stopping the recording to save it before quitting");
    recorder->StopRecording();
  }
  // Read after the recorder was stopped, so a clip that this puts on the voice is seen in the same
  // frame.
  const engine::SoundClipPtr clip = UnsavedMix();
  // A take whose save failed in the music folder goes to the application's own folder; only
  // when that fails too does the quit go on (a journalled take's file stays for the next start).
  const bool givenUp = clip && clip == lastFailed_ && appFolderTried_ == clip.get();
  if (clip && !writer->saving() && !givenUp) {
    if (clip == lastFailed_) {
      appFolderTried_ = clip.get();
      const std::string folder = engine::Paths::PersistentDataPath();
      writer->Save(clip, (std::filesystem::path(folder) / SaveWav::FileName("rec_", std::time(nullptr))).string());
    } else {
      writer->Save(clip);
    }
  }
  SetDialogShown(false);
  Hold((clip || status->waitingTakes() > 0) && !givenUp);
}

bool RecordingQuitGuard::quitting() const {
  const engine::Engine* engine = engine::Engine::Instance();
  return engine && engine->QuitRequested();
}

engine::SoundClipPtr RecordingQuitGuard::UnsavedMix() const {
  const auto* voice = GetComponent<engine::AudioVoice>();
  const engine::SoundClipPtr clip = voice ? voice->clip() : nullptr;
  return IsMixTake(clip) ? clip : nullptr;
}

bool RecordingQuitGuard::SomethingToSave() const {
  // Wider than the test in AskFirst: waiting takes and a microphone recording hold the quit but do
  // not open the dialog.
  return recorder->recOutput || UnsavedMix() || status->waitingTakes() > 0 || (mic && mic->Recording);
}

bool RecordingQuitGuard::AskFirst() {
  if (!recorder->recOutput && !UnsavedMix()) return false;
  engine::Log::Info("Asking whether to save the recording before quitting");
  if (recorder->recOutput && status->recordButtonOn()) status->pressRecordButton();  // stops and shows the dialog
  // Covers the case where the button was off, or pressing it did not stop the recorder.
  if (recorder->recOutput) recorder->StopRecording();
  SetDialogShown(true);
  quitAfterChoice_ = true;
  dialogView->discardShown = true;
  return true;
}

bool RecordingQuitGuard::DialogShown() const {
  const auto* backdrop = dialog->GetComponent<engine::Sprite>();
  // The backdrop's alpha is the dialog's only shown state here; without a sprite it counts as
  // closed.
  return backdrop && backdrop->alpha > 0;
}

void RecordingQuitGuard::SetDialogShown(bool shown) {
  if (auto* backdrop = dialog->GetComponent<engine::Sprite>()) backdrop->alpha = shown ? 1.0f : 0.0f;
}

void RecordingQuitGuard::Quit() {
  // Cleared first, so a save that completes later does not ask to quit a second time.
  quitAfterChoice_ = false;
  if (engine::Engine* engine = engine::Engine::Instance()) engine->Quit(0);
}

void RecordingQuitGuard::Hold(bool hold) {
  engine::Engine* engine = engine::Engine::Instance();
  // Update calls this every frame; passing on only the changes keeps the engine's hold and release
  // calls paired.
  if (!engine || hold == holding_) return;
  holding_ = hold;
  if (hold)
    engine->HoldQuit();
  else
    engine->ReleaseQuit();
}

}  // namespace media
