/*
 * Turns taps into start, stop or save-again calls on the recorder and mirrors its state in the
 * icon and label each frame. Toggle sets a short message and its countdown, Update shows it until
 * the time runs out, and a failed save goes to the results line instead. mic and status must be
 * set before the first Update.
 */
#include "media/microphone_button.h"

#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/localization.h"
#include "engine/ui/sprite.h"
#include "media/microphone_record.h"
#include "media/recording_status.h"
#include "media/save_wav.h"

namespace media {

void MicrophoneButton::Awake() {
  auto* button = GetComponent<engine::Button>();
  if (!button) button = &node().AddComponent<engine::Button>();
  click_ = button->onClick.Subscribe([this] { Toggle(); });
}

void MicrophoneButton::Start() {
  if (!mic->saveWav) return;
  // Each failed save of the microphone, as it happens; the recording is kept for the next tap.
  failed_ = mic->saveWav->saveFailed.Subscribe([this](const std::string&) {
    const SaveWav::Outcome& failed = mic->saveWav->lastOutcome();
    if (!failed.clip || IsMixTake(failed.clip)) return;
    // Ends the "Saving the microphone" message, which would otherwise stay beside the failure
    // report.
    messageLeft_ = 0;
    const std::string why = failed.reason + (failed.folder.empty() ? std::string() : ": " + failed.folder);
    results->ShowFor(
        engine::Localization::Format("mic.unsaved", "Microphone not saved ({0}). Tap to save again", {why}), 30);
  });
}

void MicrophoneButton::Update() {
  auto* sprite = GetComponent<engine::Sprite>();
  if (sprite) sprite->spriteName = mic->Recording ? "BtnMicOn" : "BtnMic";
  if (mic->Recording) {
    status->text = engine::Localization::Format("mic.time", "MIC {0}", {ClockText(mic->recordingTime)});
    status->alpha = 1;
  } else if (messageLeft_ > 0 && (messageLeft_ -= engine::Time::unscaledDeltaTime) > 0) {
    status->alpha = 1;
  } else {
    status->alpha = 0;
  }
}

void MicrophoneButton::Toggle() {
  // An unsaved recording comes first: the tap saves it again and starts no new one.
  if (!mic->Recording && mic->unsaved) {
    mic->RetrySave();
    status->text = engine::Localization::Get("mic.saving", "Saving the microphone");
    messageLeft_ = 3;
    return;
  }
  if (mic->Recording) {
    mic->StopRecording();
    status->text = engine::Localization::Get("mic.saving", "Saving the microphone");
    messageLeft_ = 3;
    return;
  }
  mic->StartRecording();
  // StartRecording returns nothing, so a failed start shows only in Recording still being false.
  if (!mic->Recording) {
    status->text = engine::Localization::Get("mic.none", "No microphone");
    messageLeft_ = 3;
  }
}

}  // namespace media
