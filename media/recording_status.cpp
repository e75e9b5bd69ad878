/*
 * Shows the state of a mix recording on screen: running time, save progress, the save dialog and
 * passing messages. A completed save takes the mix off the voice; a failed one reopens the dialog,
 * or joins waiting_ when the voice is taken. Each Update compares the voice's clip with shownClip_
 * to catch a replaced take, refreshes the dialog, and returns a waiting take to the voice once all
 * is idle. The dialog counts as open while its backdrop's alpha is above zero, a value the quit
 * guard sets too.
 */
#include "media/recording_status.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "engine/audio/audio_voice.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/paths.h"
#include "engine/core/resources.h"
#include "engine/core/time.h"
#include "engine/ui/label.h"
#include "engine/ui/localization.h"
#include "engine/ui/sprite.h"
#include "media/audio_listener_recorder.h"
#include "media/save_dialog_view.h"
#include "media/save_wav.h"

namespace media {

// The clip's name alone marks a mix; a null clip is none.
bool IsMixTake(const engine::SoundClipPtr& clip) { return clip && clip->name() == "recorded"; }

std::string ClockText(double seconds) {
  // Fractions are cut and minutes run past 59: 3725.9 seconds read "62:05".
  const int s = int(seconds);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", s / 60, s % 60);
  return text;
}

void RecordingStatus::Start() {
  // What a killed run left and the writer recovered: where it is now.
  const std::vector<std::string>& recovered = writer->recoveredFiles();
  if (!recovered.empty()) {
    // Only the last recovered file is named on screen, even if there were several.
    const std::filesystem::path last(recovered.back());
    Show(engine::Localization::Format("save.recovered", "Recovered a recording that was cut short: {0} in {1}",
                                      {last.filename().string(), last.parent_path().string()}));
    engine::Log::Info(result->text);
    // Set after Show, which resets the time to its own 6 seconds.
    resultLeft_ = 30;
  }
  saveCompleted_ = writer->saveCompleted.Subscribe([this](const std::string& path) {
    const std::filesystem::path p(path);
    Show(engine::Localization::Format("save.saved", "Saved {0} in {1}",
                                      {p.filename().string(), p.parent_path().string()}));
    const engine::SoundClipPtr& saved = writer->lastOutcome().clip;
    // The take may have waited since an earlier failure; left in the list, it would be offered
    // again.
    std::erase_if(waiting_, [&](const Waiting& w) { return w.clip == saved; });
    // If a newer take is on the voice by now, it stays there.
    if (saved && saved == VoiceClip()) LetGoOfTheMix();
  });
  saveFailed_ = writer->saveFailed.Subscribe([this](const std::string&) {
    const SaveWav::Outcome& failed = writer->lastOutcome();
    // Microphone recordings have their own retry (the microphone button).
    if (!IsMixTake(failed.clip)) return;
    Show(engine::Localization::Get("save.failed", "The recording could not be saved"));
    const std::string why = failed.reason + (failed.folder.empty() ? std::string() : ": " + failed.folder);
    // An empty voice, or one that still holds the failed clip, goes on to the retry below.
    if (const engine::SoundClipPtr current = VoiceClip(); recorder->recOutput || (current && current != failed.clip)) {
      // Another take is on the voice or under way: this one waits, with its reason, for the
      // voice to be free.
      std::erase_if(waiting_, [&](const Waiting& w) { return w.clip == failed.clip; });
      // Any older entry was removed just above, so a take that fails twice waits once, with the
      // latest reason.
      waiting_.push_back({failed.clip, why, failed.folder});
      return;
    }
    OfferRetry(why, failed.folder);
  });
}

void RecordingStatus::ShowFor(const std::string& text, double seconds) {
  Show(text);
  resultLeft_ = seconds;
}

void RecordingStatus::SaveInPersistentFolder() {
  auto* voice = GetComponent<engine::AudioVoice>();
  // Closed before the clip is checked, so the dialog goes away even when there is nothing to save.
  if (auto* backdrop = dialog->GetComponent<engine::Sprite>()) backdrop->alpha = 0;
  if (!voice || !voice->clip()) return;
  saving->alpha = 1;
  const std::string folder = engine::Paths::PersistentDataPath();
  writer->Save(voice->clip(), (std::filesystem::path(folder) / SaveWav::FileName("rec_", std::time(nullptr))).string());
}

void RecordingStatus::Update() {
  // The button still shows a recording although the recorder has stopped, by itself or through the
  // quit guard.
  if (recordButtonOn() && !recorder->recOutput) {
    const engine::Engine* engine = engine::Engine::Instance();
    // During a quit no new recording may start, so reaching the limit then counts as a plain stop.
    const bool atTheLimit = recorder->timer > recorder->maxRecTime && !(engine && engine->QuitRequested());
    pressRecordButton();  // the button shows the recording stopped, and the dialog
    if (atTheLimit) {
      // The mix goes on: the take is saved as the next one starts at once.
      pressRecordButton();
      // The hours are whole: a limit of 5400 seconds reads "1", one of 7200 reads "2".
      ShowFor(engine::Localization::Format("rec.limit",
                                           "The recording reached {0} hours: it is saved and a new one goes on",
                                           {std::to_string(int(recorder->maxRecTime / 3600))}),
              30);
    }
  }
  // Runs before the dialog text is built, so the count of waiting takes includes one replaced just
  // now.
  KeepTakesThatLeftTheVoice();
  recTime->alpha = recorder->recOutput ? 1.0f : 0.0f;
  if (recorder->recOutput)
    recTime->text = engine::Localization::Format("rec.time", "REC {0}", {ClockText(recorder->timer)});
  ReportLostSamples();
  const engine::Engine* engine = engine::Engine::Instance();
  const bool quitting = engine && engine->QuitRequested();
  // A quit waits for the save: say so, with its progress.
  if (writer->saving() && quitting) saving->alpha = 1;
  if (saving->alpha > 0) {
    // The progress text takes over from any message that is still showing.
    result->alpha = 0;
    const std::string percent = std::to_string(int(SaveWav::progress));
    // The label can be visible before the writer is at work; then there is no percentage to give.
    saving->text = !writer->saving() ? engine::Localization::Get("save.saving", "Saving")
                   : quitting        ? engine::Localization::Format("save.quitting",
                                                                    "Finishing the save before quitting {0} %", {percent})
                                     : engine::Localization::Format("save.progress", "Saving {0} %", {percent});
  }
  auto* backdrop = dialog->GetComponent<engine::Sprite>();
  // A new recording runs: the dialog of the one before has no say over it.
  if (backdrop && recorder->recOutput) backdrop->alpha = 0;
  const bool shown = backdrop && backdrop->alpha > 0;
  // The size is the take's now on the voice, also when a new take came while it showed.
  if (shown && (!shownBefore_ || VoiceClip().get() != sizedClip_)) {
    // Kept only for comparison, so the text is built and logged once per opening or take and not
    // on every frame.
    sizedClip_ = VoiceClip().get();
    // After a failed save the reason stands where the size would be.
    if (failure_.empty()) {
      char size[32];
      std::snprintf(size, sizeof size, "%.1f", writer->GetEstimatedWavSizeMB(nullptr));
      dialogSize->text = engine::Localization::Format("save.size", "{0} MB as a 16-bit WAV file", {size});
    } else {
      dialogSize->text = failure_;
    }
    if (!waiting_.empty())
      dialogSize->text += " " + engine::Localization::Format("save.waiting", "(and {0} earlier, unsaved)",
                                                             {std::to_string(waiting_.size())});
    engine::Log::Info("The save dialog says: " + dialogTitle->text + " " + dialogSize->text);
  }
  // A closed dialog returns to the plain question, so an old failure does not show at the next
  // opening. OfferRetry further down comes after this reset, and its reason lasts until the next
  // frame.
  if (!shown) {
    dialogTitle->text = engine::Localization::Get("save.title", "Save the recording?");
    failure_.clear();
    dialogView->optionalShown = false;
    sizedClip_ = nullptr;
  }
  shownBefore_ = shown;
  // The voice is free and nothing runs: the next waiting take comes back with its retry.
  if (!shown && !VoiceClip() && !recorder->recOutput && !writer->saving() && !waiting_.empty()) {
    // Moved out before pop_front destroys the entry, since its reason and folder are still needed
    // below.
    Waiting next = std::move(waiting_.front());
    waiting_.pop_front();
    if (auto* voice = GetComponent<engine::AudioVoice>()) voice->SetClip(next.clip);
    shownClip_ = next.clip;
    // A take that was merely replaced has no reason, so the dialog asks the plain save question
    // for it.
    OfferRetry(next.reason, next.folder);
  }
  // Once the time has run out the first test fails, so the label is hidden once and not on every
  // frame.
  if (resultLeft_ > 0 && (resultLeft_ -= engine::Time::unscaledDeltaTime) <= 0) result->alpha = 0;
}

engine::SoundClipPtr RecordingStatus::VoiceClip() const {
  const auto* voice = GetComponent<engine::AudioVoice>();
  return voice ? voice->clip() : nullptr;
}

void RecordingStatus::OfferRetry(const std::string& why, const std::string& folder) {
  failure_ = why;
  // The other folder is offered only after a failure, and only if the failed folder was not
  // already that one.
  dialogView->optionalShown = !why.empty() && !SameFolder(folder, engine::Paths::PersistentDataPath());
  dialogTitle->text = why.empty() ? engine::Localization::Get("save.title", "Save the recording?")
                                  : engine::Localization::Get("save.retry", "Saving failed. Try again?");
  if (auto* backdrop = dialog->GetComponent<engine::Sprite>()) backdrop->alpha = 1;
  // Makes the next Update build the text anew, even if the dialog was already open for the same
  // clip.
  shownBefore_ = false;
}

// Queues an unsaved mix when another clip replaces it on the voice. A voice that was merely
// emptied queues nothing, as after a save or a discard, and a take being saved is left to the
// writer's events.
void RecordingStatus::KeepTakesThatLeftTheVoice() {
  const engine::SoundClipPtr current = VoiceClip();
  if (current == shownClip_) return;
  // (A take whose save failed already waits, with its reason.)
  if (shownClip_ && current && IsMixTake(shownClip_) && !writer->IsSaving(shownClip_) &&
      std::none_of(waiting_.begin(), waiting_.end(), [&](const Waiting& w) { return w.clip == shownClip_; }))
    waiting_.push_back({shownClip_, {}, {}});
  // Updated whether or not the old take was queued, so each change is handled once.
  shownClip_ = current;
}

bool RecordingStatus::SameFolder(const std::string& a, const std::string& b) {
  std::error_code ec;
  // Compares the folders on disk and not their spelling, so a symbolic link matches its target. An
  // error, such as a missing folder, gives false instead of an exception.
  return std::filesystem::equivalent(a, b, ec);
}

void RecordingStatus::LetGoOfTheMix() {
  // The voice gives up its reference first, so that it does not keep the clip in use during the
  // unload.
  if (auto* voice = GetComponent<engine::AudioVoice>()) voice->SetClip(nullptr);
  engine::Resources::UnloadUnusedAssets();
}

void RecordingStatus::ReportLostSamples() {
  const uint64_t lost = recorder->droppedSamples();
  // The recorder's count is a running total, so a message appears only when it has grown, and it
  // states the whole loss so far.
  if (lost <= lostShown_) return;
  lostShown_ = lost;
  // Halved because two samples make one stereo frame: 4800 lost samples at a rate of 48000 are
  // 2400 frames, or 50 ms.
  const int ms = int(std::lround(double(lost) / 2 / recorder->outputRate * 1000));
  Show(engine::Localization::Format("rec.lost", "The recording misses {0} ms: the computer could not keep up",
                                    {std::to_string(ms)}));
  resultLeft_ = 30;
}

void RecordingStatus::Show(const std::string& text) {
  result->text = text;
  result->alpha = 1;
  // The default time in seconds; a caller that wants longer sets resultLeft_ after this call.
  resultLeft_ = 6;
  engine::Log::Info("On screen: " + text);
}

}  // namespace media
