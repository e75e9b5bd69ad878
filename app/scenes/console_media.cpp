#include "app/scenes/console_media.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "app/scenes/scene_pieces.h"
#include "console/buttons_control.h"
#include "console/disk_control.h"
#include "console/mix_recorder.h"
#include "console/wav_saver.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/paths.h"
#include "engine/core/resources.h"
#include "engine/core/time.h"
#include "engine/ui/box_collider.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/localization.h"
#include "engine/ui/panel.h"
#include "engine/ui/sprite.h"
#include "media/audio_listener_recorder.h"
#include "media/deck_waveform.h"
#include "media/microphone_record.h"
#include "media/recorded_takes.h"
#include "media/save_dialog_view.h"
#include "media/save_wav.h"
#include "media/visualizer_init.h"

namespace app {
namespace {

using engine::Node;
using engine::Vec2;

constexpr int kDepthControl = 1;
constexpr int kDepthText = 3;
constexpr int kDepthAboveSettings = 20;
constexpr int kDepthDialog = 20;
constexpr int kDepthDialogControl = 21;
constexpr int kDepthDialogText = 22;
constexpr float kTopBarY = 336;
constexpr float kWaveY = 272;
constexpr float kStatusY = 229;
constexpr float kResultY = -314;
constexpr float kRecTimeX = 102;
constexpr float kRecTimeWidth = 88;

// The mix recorder's takes (the microphone's clips have other names).
bool IsMixTake(const engine::SoundClipPtr& clip) { return clip && clip->name() == "recorded"; }

// A whole set can be recorded. A take ends at six hours, which keeps its 16-bit WAV file below
// the format's 4 GiB at any usual rate (at 48 kHz, 4 GiB is 6.2 hours); the next take starts at
// once.
constexpr double kMaxRecordSeconds = 6 * 3600;
constexpr double kRecordCeilingSeconds = kMaxRecordSeconds + 1;

// The record button talks to the mix recorder on the same node. The recording is journalled in
// the folder it will be saved in (the application's own folder when that one refuses it); an
// unsaved take is saved before a new recording starts, so a new one never replaces it.
class RecorderLink : public engine::Component, public console::MixRecorder {
 public:
  media::SaveWav* writer = nullptr;

  void StartRecording() override {
    auto* r = GetComponent<media::AudioListenerRecorder>();
    if (!r) return;
    if (writer) r->journalFolders = {writer->GetPathToMusicFolder(), engine::Paths::PersistentDataPath()};
    r->StartRecording();
    // After the start, so a save that fails at once finds the new take under way and waits.
    auto* voice = writer ? writer->GetComponent<engine::AudioVoice>() : nullptr;
    if (voice && IsMixTake(voice->clip())) {
      engine::Log::Info("The unsaved recording is saved as the new one starts");
      if (Node* saving = Node::Find("Saving"))
        if (auto* label = saving->GetComponent<engine::Label>()) label->alpha = 1;
      writer->Save(voice->clip());
    }
  }
  void StopRecording() override {
    if (auto* r = GetComponent<media::AudioListenerRecorder>()) r->StopRecording();
  }
};

// The save button talks to the WAV writer on the same node.
class WavSaverLink : public engine::Component, public console::WavSaver {
 public:
  void Save(engine::SoundClipPtr clip) override {
    if (auto* w = GetComponent<media::SaveWav>()) w->Save(std::move(clip));
  }
};

std::string Clock(double seconds) {
  const int s = int(seconds);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", s / 60, s % 60);
  return text;
}

// The recording's state in the top bar, the "Saving" progress and the save results. When the
// recorder stops by itself at the limit, the record button is pressed for it so the dialog shows.
// A failed save of the mix reopens the dialog with the reason and the folder, and offers the
// application's own folder when another one failed; a saved mix is let go of, so its memory
// returns to the system. A take that leaves the voice unsaved (a newer take came, or its save
// failed while another was on the voice) waits its turn: once the voice is free again it comes
// back with its own retry dialog, so no failed save is dropped. Samples the recorder ever lost
// are reported on screen.
class RecordingStatus : public engine::Component {
 public:
  media::AudioListenerRecorder* recorder = nullptr;
  console::ButtonsControl* recButton = nullptr;
  media::SaveWav* writer = nullptr;
  engine::Label* recTime = nullptr;
  engine::Label* saving = nullptr;
  engine::Label* result = nullptr;
  engine::Label* dialogTitle = nullptr;
  engine::Label* dialogSize = nullptr;
  Node* dialog = nullptr;
  media::SaveDialogView* dialogView = nullptr;

  void Start() override {
    // What a killed run left and the writer recovered: where it is now.
    const std::vector<std::string>& recovered = writer->recoveredFiles();
    if (!recovered.empty()) {
      const std::filesystem::path last(recovered.back());
      Show(engine::Localization::Format("save.recovered", "Recovered a recording that was cut short: {0} in {1}",
                                        {last.filename().string(), last.parent_path().string()}));
      engine::Log::Info(result->text);
      resultLeft_ = 30;
    }
    saveCompleted_ = writer->saveCompleted.Subscribe([this](const std::string& path) {
      const std::filesystem::path p(path);
      Show(engine::Localization::Format("save.saved", "Saved {0} in {1}",
                                        {p.filename().string(), p.parent_path().string()}));
      const engine::SoundClipPtr& saved = writer->lastOutcome().clip;
      std::erase_if(waiting_, [&](const Waiting& w) { return w.clip == saved; });
      if (saved && saved == VoiceClip()) LetGoOfTheMix();
    });
    saveFailed_ = writer->saveFailed.Subscribe([this](const std::string&) {
      const media::SaveWav::Outcome& failed = writer->lastOutcome();
      // Microphone recordings have their own retry (the microphone button).
      if (!IsMixTake(failed.clip)) return;
      Show(engine::Localization::Get("save.failed", "The recording could not be saved"));
      const std::string why = failed.reason + (failed.folder.empty() ? std::string() : ": " + failed.folder);
      if (const engine::SoundClipPtr current = VoiceClip();
          recorder->recOutput || (current && current != failed.clip)) {
        // Another take is on the voice or under way: this one waits, with its reason, for the
        // voice to be free.
        std::erase_if(waiting_, [&](const Waiting& w) { return w.clip == failed.clip; });
        waiting_.push_back({failed.clip, why, failed.folder});
        return;
      }
      OfferRetry(why, failed.folder);
    });
  }

  // Mix takes not on the voice and not saved yet.
  size_t waitingTakes() const { return waiting_.size(); }
  // `text` in the results line for `seconds` (other recordings' news: the microphone's).
  void ShowFor(const std::string& text, double seconds) {
    Show(text);
    resultLeft_ = seconds;
  }

  // The fallback button: the same recording into the application's own folder.
  void SaveInPersistentFolder() {
    auto* voice = GetComponent<engine::AudioVoice>();
    if (auto* backdrop = dialog->GetComponent<engine::Sprite>()) backdrop->alpha = 0;
    if (!voice || !voice->clip()) return;
    saving->alpha = 1;
    const std::string folder = engine::Paths::PersistentDataPath();
    writer->Save(voice->clip(),
                 (std::filesystem::path(folder) / media::SaveWav::FileName("rec_", std::time(nullptr))).string());
  }

  void Update() override {
    if (recButton->isPlaying && !recorder->recOutput) {
      const engine::Engine* engine = engine::Engine::Instance();
      const bool atTheLimit = recorder->timer > recorder->maxRecTime && !(engine && engine->QuitRequested());
      recButton->Click();  // the button shows the recording stopped, and the dialog
      if (atTheLimit) {
        // The mix goes on: the take is saved as the next one starts at once.
        recButton->Click();
        ShowFor(engine::Localization::Format("rec.limit", "The recording reached {0} hours: it is saved and a new one goes on",
                                             {std::to_string(int(recorder->maxRecTime / 3600))}),
                30);
      }
    }
    KeepTakesThatLeftTheVoice();
    recTime->alpha = recorder->recOutput ? 1.0f : 0.0f;
    if (recorder->recOutput)
      recTime->text = engine::Localization::Format("rec.time", "REC {0}", {Clock(recorder->timer)});
    ReportLostSamples();
    const engine::Engine* engine = engine::Engine::Instance();
    const bool quitting = engine && engine->QuitRequested();
    // A quit waits for the save: say so, with its progress.
    if (writer->saving() && quitting) saving->alpha = 1;
    if (saving->alpha > 0) {
      result->alpha = 0;
      const std::string percent = std::to_string(int(media::SaveWav::progress));
      saving->text = !writer->saving() ? engine::Localization::Get("save.saving", "Saving")
                     : quitting ? engine::Localization::Format("save.quitting", "Finishing the save before quitting {0} %",
                                                               {percent})
                                : engine::Localization::Format("save.progress", "Saving {0} %", {percent});
    }
    auto* backdrop = dialog->GetComponent<engine::Sprite>();
    // A new recording runs: the dialog of the one before has no say over it.
    if (backdrop && recorder->recOutput) backdrop->alpha = 0;
    const bool shown = backdrop && backdrop->alpha > 0;
    // The size is the take's now on the voice, also when a new take came while it showed.
    if (shown && (!shownBefore_ || VoiceClip().get() != sizedClip_)) {
      sizedClip_ = VoiceClip().get();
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
    if (!shown) {
      dialogTitle->text = engine::Localization::Get("save.title", "Save the recording?");
      failure_.clear();
      dialogView->optionalShown = false;
      sizedClip_ = nullptr;
    }
    shownBefore_ = shown;
    // The voice is free and nothing runs: the next waiting take comes back with its retry.
    if (!shown && !VoiceClip() && !recorder->recOutput && !writer->saving() && !waiting_.empty()) {
      Waiting next = std::move(waiting_.front());
      waiting_.pop_front();
      if (auto* voice = GetComponent<engine::AudioVoice>()) voice->SetClip(next.clip);
      shownClip_ = next.clip;
      OfferRetry(next.reason, next.folder);
    }
    if (resultLeft_ > 0 && (resultLeft_ -= engine::Time::unscaledDeltaTime) <= 0) result->alpha = 0;
  }

 private:
  struct Waiting {
    engine::SoundClipPtr clip;
    std::string reason;  // why its last save failed, with the folder; empty: never tried
    std::string folder;
  };
  engine::Subscription saveCompleted_, saveFailed_;
  engine::SoundClipPtr VoiceClip() const {
    const auto* voice = GetComponent<engine::AudioVoice>();
    return voice ? voice->clip() : nullptr;
  }
  // The retry dialog for the take on the voice (`why` empty: it was never tried).
  void OfferRetry(const std::string& why, const std::string& folder) {
    failure_ = why;
    dialogView->optionalShown = !why.empty() && !SameFolder(folder, engine::Paths::PersistentDataPath());
    dialogTitle->text = why.empty() ? engine::Localization::Get("save.title", "Save the recording?")
                                    : engine::Localization::Get("save.retry", "Saving failed. Try again?");
    if (auto* backdrop = dialog->GetComponent<engine::Sprite>()) backdrop->alpha = 1;
    shownBefore_ = false;
  }
  // A take the voice held that went without being saved or let go (a newer take replaced it).
  void KeepTakesThatLeftTheVoice() {
    const engine::SoundClipPtr current = VoiceClip();
    if (current == shownClip_) return;
    // (A take whose save failed already waits, with its reason.)
    if (shownClip_ && current && IsMixTake(shownClip_) && !writer->IsSaving(shownClip_) &&
        std::none_of(waiting_.begin(), waiting_.end(), [&](const Waiting& w) { return w.clip == shownClip_; }))
      waiting_.push_back({shownClip_, {}, {}});
    shownClip_ = current;
  }
  static bool SameFolder(const std::string& a, const std::string& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec);
  }
  void LetGoOfTheMix() {
    if (auto* voice = GetComponent<engine::AudioVoice>()) voice->SetClip(nullptr);
    engine::Resources::UnloadUnusedAssets();
  }
  void ReportLostSamples() {
    const uint64_t lost = recorder->droppedSamples();
    if (lost <= lostShown_) return;
    lostShown_ = lost;
    const int ms = int(double(lost) / 2 / recorder->outputRate * 1000 + 0.5);
    Show(engine::Localization::Format("rec.lost", "The recording misses {0} ms: the computer could not keep up",
                                      {std::to_string(ms)}));
    resultLeft_ = 30;
  }
  void Show(const std::string& text) {
    result->text = text;
    result->alpha = 1;
    resultLeft_ = 6;
    engine::Log::Info("On screen: " + text);
  }
  bool shownBefore_ = false;
  double resultLeft_ = 0;
  std::string failure_;
  uint64_t lostShown_ = 0;
  const engine::SoundClip* sizedClip_ = nullptr;
  engine::SoundClipPtr shownClip_;
  std::deque<Waiting> waiting_;
};


// No quit loses a mix. A quit a person asks for (Escape, Ctrl+Q, the back key) while a mix
// records or waits unsaved opens the save dialog with DISCARD beside SAVE and CANCEL, and quits
// once the choice is made; any other quit (window close, a signal, a script) stops what records,
// saves it (in the application's folder when the music folder refuses it) and quits after.
class RecordingQuitGuard : public engine::Component {
 public:
  RecordingStatus* status = nullptr;  // its recorder, writer, record button and dialog are the guard's
  media::MicrophoneRecord* mic = nullptr;

  void Start() override {
    recorder = status->recorder;
    writer = status->writer;
    recButton = status->recButton;
    dialog = status->dialog;
    dialogView = status->dialogView;
    engine::Engine* engine = engine::Engine::Instance();
    if (!engine) return;
    engine->SetQuitPrompt([this](int) { return AskFirst(); });
    quitAsked_ = engine->quitAsked.Subscribe([this] {
      if (SomethingToSave()) Hold(true);
    });
    completed_ = writer->saveCompleted.Subscribe([this](const std::string&) {
      if (quitAfterChoice_ && IsMixTake(writer->lastOutcome().clip) && status->waitingTakes() == 0) Quit();
    });
    failed_ = writer->saveFailed.Subscribe([this](const std::string&) { lastFailed_ = writer->lastOutcome().clip; });
  }
  void OnDestroy() override {
    if (engine::Engine* engine = engine::Engine::Instance()) engine->SetQuitPrompt(nullptr);
    quitAsked_.Reset();
    completed_.Reset();
    failed_.Reset();
    Hold(false);
  }

  // The dialog's DISCARD: the take and its file go, then the program.
  void Discard() {
    if (auto* voice = GetComponent<engine::AudioVoice>()) {
      if (voice->clip()) media::RecordedTakes::Discard(voice->clip().get());
      voice->SetClip(nullptr);
    }
    engine::Log::Info("The recording was discarded");
    SetDialogShown(false);
    Quit();
  }

  void Update() override {
    const engine::Engine* engine = engine::Engine::Instance();
    if (quitAfterChoice_) {
      // The failed save's fallback takes the same place.
      dialogView->discardShown = !dialogView->optionalShown;
      // CANCEL: the dialog went without a save under way.
      if (!DialogShown() && !writer->saving() && !quitting()) quitAfterChoice_ = false;
    } else {
      dialogView->discardShown = false;
    }
    if (!engine || !engine->QuitRequested()) return;
    if (mic && mic->Recording) mic->StopRecording();
    if (recorder->recOutput) {
      engine::Log::Info("Stopping the recording to save it before quitting");
      recorder->StopRecording();
    }
    const engine::SoundClipPtr clip = UnsavedMix();
    // A take whose save failed in the music folder goes to the application's own folder; only
    // when that fails too does the quit go on (a journalled take's file stays for the next start).
    const bool givenUp = clip && clip == lastFailed_ && appFolderTried_ == clip.get();
    if (clip && !writer->saving() && !givenUp) {
      if (clip == lastFailed_) {
        appFolderTried_ = clip.get();
        const std::string folder = engine::Paths::PersistentDataPath();
        writer->Save(clip, (std::filesystem::path(folder) / media::SaveWav::FileName("rec_", std::time(nullptr))).string());
      } else {
        writer->Save(clip);
      }
    }
    SetDialogShown(false);
    Hold((clip || status->waitingTakes() > 0) && !givenUp);
  }

 private:
  bool quitting() const {
    const engine::Engine* engine = engine::Engine::Instance();
    return engine && engine->QuitRequested();
  }
  engine::SoundClipPtr UnsavedMix() const {
    const auto* voice = GetComponent<engine::AudioVoice>();
    const engine::SoundClipPtr clip = voice ? voice->clip() : nullptr;
    return IsMixTake(clip) ? clip : nullptr;
  }
  bool SomethingToSave() const {
    return recorder->recOutput || UnsavedMix() || status->waitingTakes() > 0 || (mic && mic->Recording);
  }
  bool AskFirst() {
    if (!recorder->recOutput && !UnsavedMix()) return false;
    engine::Log::Info("Asking whether to save the recording before quitting");
    if (recorder->recOutput && recButton->isPlaying) recButton->Click();  // stops and shows the dialog
    if (recorder->recOutput) recorder->StopRecording();
    SetDialogShown(true);
    quitAfterChoice_ = true;
    dialogView->discardShown = true;
    return true;
  }
  bool DialogShown() const {
    const auto* backdrop = dialog->GetComponent<engine::Sprite>();
    return backdrop && backdrop->alpha > 0;
  }
  void SetDialogShown(bool shown) {
    if (auto* backdrop = dialog->GetComponent<engine::Sprite>()) backdrop->alpha = shown ? 1.0f : 0.0f;
  }
  void Quit() {
    quitAfterChoice_ = false;
    if (engine::Engine* engine = engine::Engine::Instance()) engine->Quit(0);
  }
  void Hold(bool hold) {
    engine::Engine* engine = engine::Engine::Instance();
    if (!engine || hold == holding_) return;
    holding_ = hold;
    if (hold)
      engine->HoldQuit();
    else
      engine->ReleaseQuit();
  }

  media::AudioListenerRecorder* recorder = nullptr;
  media::SaveWav* writer = nullptr;
  console::ButtonsControl* recButton = nullptr;
  Node* dialog = nullptr;
  media::SaveDialogView* dialogView = nullptr;
  engine::Subscription quitAsked_, completed_, failed_;
  engine::SoundClipPtr lastFailed_;
  const engine::SoundClip* appFolderTried_ = nullptr;
  bool holding_ = false;
  bool quitAfterChoice_ = false;
};

// The microphone button: starts and stops a microphone recording (saved by the writer as
// "mic_…wav" when it stops) and shows the recording time, or that there is no microphone. A
// recording whose save failed is reported with its reason in the results line, where the mix's
// failures are shown (the small label beside the button has no room for it), and the next tap
// saves it again.
class MicrophoneButton : public engine::Component {
 public:
  media::MicrophoneRecord* mic = nullptr;
  engine::Label* status = nullptr;
  RecordingStatus* results = nullptr;

  void Awake() override {
    auto* button = GetComponent<engine::Button>();
    if (!button) button = &node().AddComponent<engine::Button>();
    click_ = button->onClick.Subscribe([this] { Toggle(); });
  }
  void Start() override {
    if (!mic->saveWav) return;
    // Each failed save of the microphone, as it happens; the recording is kept for the next tap.
    failed_ = mic->saveWav->saveFailed.Subscribe([this](const std::string&) {
      const media::SaveWav::Outcome& failed = mic->saveWav->lastOutcome();
      if (!failed.clip || IsMixTake(failed.clip)) return;
      messageLeft_ = 0;
      const std::string why = failed.reason + (failed.folder.empty() ? std::string() : ": " + failed.folder);
      results->ShowFor(
          engine::Localization::Format("mic.unsaved", "Microphone not saved ({0}). Tap to save again", {why}), 30);
    });
  }
  void Update() override {
    auto* sprite = GetComponent<engine::Sprite>();
    if (sprite) sprite->spriteName = mic->Recording ? "BtnMicOn" : "BtnMic";
    if (mic->Recording) {
      status->text = engine::Localization::Format("mic.time", "MIC {0}", {Clock(mic->recordingTime)});
      status->alpha = 1;
    } else if (messageLeft_ > 0 && (messageLeft_ -= engine::Time::unscaledDeltaTime) > 0) {
      status->alpha = 1;
    } else {
      status->alpha = 0;
    }
  }

 private:
  engine::Subscription click_;
  void Toggle() {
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
    if (!mic->Recording) {
      status->text = engine::Localization::Get("mic.none", "No microphone");
      messageLeft_ = 3;
    }
  }
  double messageLeft_ = 0;
  engine::Subscription failed_;
};

console::ButtonsControl& DialogButton(Node& dialog, const std::string& name, const Tr& text, float x) {
  Node& node = Group(dialog, name, {x, -52});
  AddSprite(node, "BtnDialog", {170, 50}, kDepthDialogControl);
  node.AddComponent<engine::Button>().pressedSprite = "BtnDialogOn";
  auto& control = node.AddComponent<console::ButtonsControl>();
  control.off = control.on = "BtnDialog";
  Text(node, name + "Text", text, {}, 17, kTextBright, 150, kDepthDialogText);
  return control;
}

// A dialog button shown only at times, in the line between the text and SAVE / CANCEL.
engine::Button& WideDialogButton(Node& dialog, const std::string& name, const Tr& text) {
  Node& node = Group(dialog, name, {0, -8});
  AddSprite(node, "BtnDialog", {260, 34}, kDepthDialogControl);
  auto& button = node.AddComponent<engine::Button>();
  button.pressedSprite = "BtnDialogOn";
  Text(node, name + "Text", text, {}, 15, kTextBright, 240, kDepthDialogText);
  return button;
}

void BuildVisualizer(Node& root, Node& listener) {
  Node& visualizer = Group(root, "Visualizer", {0, -186});
  Node& frame = Group(visualizer, "Visualizer_BG");
  AddSprite(frame, "VisualizerFrame", {300, 50}, kDepthControl);
  AddSprite(Group(frame, "Visualizer_element"), "VisualizerBar", {8, 40}, kDepthControl + 1);
  auto& bars = visualizer.AddComponent<media::VisualizerInit>();
  bars.C_down = {0, 0.8f, 1, 0.85f};
  bars.C_up = {1, 0.54f, 0.16f, 1};
  bars.V_dark = 0.55f;
  bars.isVerticalColor = true;
  bars.isHorizontal = false;
  bars.V_xnum = 32;
  bars.V_ynum = 1;
  bars.V_mnog = 0.5f;  // the weighting by bin number would hold most bars of a full mix at the top
  bars.Obj_aud_list = &listener;
}

void BuildWaveforms(Node& root) {
  for (const char* side : {"Left", "Right"}) {
    Node* disk = root.FindDescendant(std::string(side) + "Disk");
    if (!disk) {
      engine::Log::Warning(std::string("Console: no ") + side + "Disk for its waveform");
      continue;
    }
    const Vec2 at{disk->WorldPosition().x - root.WorldPosition().x, kWaveY};
    Node& wave = Group(root, std::string(side) + "Waveform", at);
    AddSprite(wave, "WaveFrame", {320, 42}, kDepthControl);
    auto& waveform = wave.AddComponent<media::DeckWaveform>();
    waveform.disk = disk;
    waveform.depth = kDepthControl + 1;
    waveform.platterPressed = [disk] {
      const auto* control = disk->GetComponent<console::DiskControl>();
      return control && control->isPressed;
    };
  }
}

}  // namespace

void BuildConsoleMedia(Node& root, Node* settingsPanel) {
  // The recording is left on the voice of "UI Root", next to the writer.
  if (!root.GetComponent<engine::AudioVoice>()) root.AddComponent<engine::AudioVoice>();
  auto& writer = root.AddComponent<media::SaveWav>();
  root.AddComponent<WavSaverLink>();

  Node& listener = Group(root, "AudioListener");
  auto& recorder = listener.AddComponent<media::AudioListenerRecorder>();
  recorder.maxRecTime = kMaxRecordSeconds;
  recorder.duration = kRecordCeilingSeconds;
  listener.AddComponent<RecorderLink>().writer = &writer;

  // The save dialog, hidden until a recording stops.
  Node& dialog = Group(root, "SaveDialog");
  auto& backdrop = AddSprite(dialog, "SaveDialog", {420, 200}, kDepthDialog);
  backdrop.alpha = 0;
  dialog.AddComponent<engine::Panel>();
  dialog.AddComponent<engine::BoxCollider>();
  auto& dialogView = dialog.AddComponent<media::SaveDialogView>();
  auto& title = Text(dialog, "SaveDialogTitle", Tr{"save.title", "Save the recording?"}, {0, 48}, 22, kTextBright, 380, kDepthDialogText);
  auto& sizeText = Text(dialog, "SaveDialogSize", "", {0, 22}, 14, kTextDim, 380, kDepthDialogText);
  auto& save = DialogButton(dialog, "SaveBtn", {"save.save", "SAVE"}, -96);
  save.dopObj1 = &root;
  save.dopObj2 = &dialog;
  DialogButton(dialog, "CanselBtn", {"save.cancel", "CANCEL"}, 96).dopObj2 = &dialog;
  // Offered when a quit waits for the choice: the recording is let go and the program ends.
  auto& discardButton = WideDialogButton(dialog, "DiscardBtn", {"save.discard", "DISCARD"});
  dialogView.discard = &discardButton.node();
  // Offered after a failed save: the application's own folder, which is always writable.
  auto& fallbackButton = WideDialogButton(dialog, "SaveAppBtn", {"save.appfolder", "SAVE IN APP FOLDER"});
  dialogView.optional = &fallbackButton.node();

  // Progress and results in the line under the mixer's top buttons.
  auto& saving = Text(root, "Saving", engine::Localization::Get("save.saving", "Saving"), {0, kStatusY}, 15, kTextBright, 380, kDepthDialogText);
  saving.alpha = 0;
  // Under the crossfader's caption, where a long message (a path) keeps clear of every control.
  auto& result = Text(root, "SaveResult", "", {0, kResultY}, 13, kTextDim, 380, kDepthDialogText);
  result.fit = engine::TextFit::Wrap;
  result.alpha = 0;

  Node& rec = Group(root, "RecBtn", {170, kTopBarY});
  AddSprite(rec, "BtnRec", {40, 40}, kDepthControl);
  auto& recButton = rec.AddComponent<console::ButtonsControl>();
  recButton.off = "BtnRec";
  recButton.on = "BtnRecOn";
  recButton.root = &root;
  recButton.dopObj2 = &dialog;
  recButton.dopObj3 = &listener;
  // Between the title and the record button: the info button sits to the button's right.
  auto& recTime = Text(root, "RecTime", "", {kRecTimeX, kTopBarY}, 14, kRed, kRecTimeWidth, kDepthText);
  recTime.alpha = 0;

  auto& status = root.AddComponent<RecordingStatus>();
  status.recorder = &recorder;
  status.recButton = &recButton;
  status.writer = &writer;
  status.recTime = &recTime;
  status.saving = &saving;
  status.result = &result;
  status.dialogTitle = &title;
  status.dialogSize = &sizeText;
  status.dialog = &dialog;
  status.dialogView = &dialogView;
  fallbackButton.onClick.SubscribeForever([&status] { status.SaveInPersistentFolder(); });

  // The microphone: in the settings panel when there is one, else beside the title.
  Node& micParent = settingsPanel ? *settingsPanel : root;
  const Vec2 micAt = settingsPanel ? Vec2{170, -50} : Vec2{-170, kTopBarY};
  // Inside the settings panel the button draws above the panel's own artwork.
  const int micDepth = settingsPanel ? kDepthAboveSettings : kDepthControl;
  Node& micNode = Group(micParent, "MicBtn", micAt);
  AddSprite(micNode, "BtnMic", {40, 40}, micDepth);
  auto& mic = micNode.AddComponent<media::MicrophoneRecord>();
  mic.saveWav = &writer;
  auto& micButton = micNode.AddComponent<MicrophoneButton>();
  micButton.mic = &mic;
  micButton.results = &status;
  micButton.status = settingsPanel ? &Text(micParent, "MicTime", "", micAt + Vec2{0, 34}, 14, kRed, 90, micDepth + 1)
                                   : &Text(micParent, "MicTime", "", micAt + Vec2{-86, 0}, 14, kRed, 130, micDepth + 1);
  micButton.status->alpha = 0;

  auto& guard = root.AddComponent<RecordingQuitGuard>();
  guard.status = &status;
  guard.mic = &mic;
  discardButton.onClick.SubscribeForever([&guard] { guard.Discard(); });

  // Hidden from the first frame on, before the dialog's own view first runs.
  for (const auto& child : dialog.children()) child->SetActive(false);
  BuildVisualizer(root, listener);
  BuildWaveforms(root);
}

}  // namespace app
