#include "app/scenes/console_media.h"

#include <filesystem>
#include <memory>
#include <string>

#include "app/scenes/console_depths.h"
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
#include "engine/ui/box_collider.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/localization.h"
#include "engine/ui/panel.h"
#include "engine/ui/sprite.h"
#include "media/audio_listener_recorder.h"
#include "media/deck_waveform.h"
#include "media/microphone_button.h"
#include "media/microphone_record.h"
#include "media/recording_quit_guard.h"
#include "media/recording_status.h"
#include "media/save_dialog_view.h"
#include "media/save_wav.h"
#include "media/visualizer_init.h"

namespace app {
namespace {

using engine::Node;
using engine::Vec2;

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
    if (voice && media::IsMixTake(voice->clip())) {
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
  auto& title = Text(dialog, "SaveDialogTitle", Tr{"save.title", "Save the recording?"}, {0, 48}, 22, kTextBright, 380,
                     kDepthDialogText);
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
  auto& saving = Text(root, "Saving", engine::Localization::Get("save.saving", "Saving"), {0, kStatusY}, 15,
                      kTextBright, 380, kDepthDialogText);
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

  auto& status = root.AddComponent<media::RecordingStatus>();
  status.recorder = &recorder;
  status.recordButtonOn = [&recButton] { return recButton.isPlaying; };
  status.pressRecordButton = [&recButton] { recButton.Click(); };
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
  auto& micButton = micNode.AddComponent<media::MicrophoneButton>();
  micButton.mic = &mic;
  micButton.results = &status;
  micButton.status = settingsPanel ? &Text(micParent, "MicTime", "", micAt + Vec2{0, 34}, 14, kRed, 90, micDepth + 1)
                                   : &Text(micParent, "MicTime", "", micAt + Vec2{-86, 0}, 14, kRed, 130, micDepth + 1);
  micButton.status->alpha = 0;

  auto& guard = root.AddComponent<media::RecordingQuitGuard>();
  guard.status = &status;
  guard.mic = &mic;
  discardButton.onClick.SubscribeForever([&guard] { guard.Discard(); });

  // Hidden from the first frame on, before the dialog's own view first runs.
  for (const auto& child : dialog.children()) child->SetActive(false);
  BuildVisualizer(root, listener);
  BuildWaveforms(root);
}

}  // namespace app
