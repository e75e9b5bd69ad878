/*
 * Runs the console's named buttons, with one class serving them all. A click reaches OnClick
 * through the hook, which looks up the node's name in a table and calls the matching method. The
 * methods find their partners through root, disk and the dopObj links, whose meaning differs from
 * button to button: dopObj1 can be a platter, a playlist panel, a WAV writer or a help tour.
 * isPlaying holds the toggle state of this one button, not of the deck.
 */
#include "console/buttons_control.h"

#include <string_view>
#include <utility>

#include "console/disk_control.h"
#include "console/help_tour.h"
#include "console/main_control.h"
#include "console/mix_recorder.h"
#include "console/pad_sample.h"
#include "console/playlist.h"
#include "console/sound_pack.h"
#include "console/track_control.h"
#include "console/wav_saver.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/store/settings_store.h"
#include "engine/ui/button.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"

namespace console {
namespace {

using Action = void (ButtonsControl::*)();

// Ignores a null node or one without a widget, so callers can pass unlinked nodes and failed
// searches straight in.
void SetAlpha(engine::Node* node, float alpha) {
  if (auto* widget = node ? node->GetComponent<engine::Widget>() : nullptr) widget->alpha = alpha;
}

engine::AudioVoice* VoiceOf(engine::Node* node) { return node ? node->GetComponent<engine::AudioVoice>() : nullptr; }

DiskControl* DiskOf(engine::Node* node) { return node ? node->GetComponent<DiskControl>() : nullptr; }

void Restart(engine::AudioVoice* voice) {
  voice->Stop();
  voice->Play();
}

}  // namespace

void ButtonsControl::Awake() {
  click_.Attach(*this, [this] { OnClick(); });
}

void ButtonsControl::OnDestroy() { click_.Detach(); }

void ButtonsControl::Click() {
  // Going through the engine button lets its other subscribers run too. Before Awake or after
  // OnDestroy the hook has no button, and only this control's action runs.
  if (click_.button()) {
    click_.button()->Click();
  } else {
    OnClick();
  }
}

void ButtonsControl::SetSprite(const std::string& name) {
  if (auto* sprite = GetComponent<engine::Sprite>()) sprite->spriteName = name;
}

void ButtonsControl::OnClick() {
  static const std::pair<std::string_view, Action> kActions[] = {
      {"PlayBtn", &ButtonsControl::PlayBtn},       {"StopBtn", &ButtonsControl::StopBtn},
      {"PrevBtn", &ButtonsControl::PrevBtn},       {"NextBtn", &ButtonsControl::NextBtn},
      {"LoopBtn", &ButtonsControl::LoopBtn},       {"PresetBtn", &ButtonsControl::PresetBtn},
      {"AutomixBtn", &ButtonsControl::AutomixBtn}, {"RecBtn", &ButtonsControl::RecBtn},
      {"SaveBtn", &ButtonsControl::SaveBtn},       {"CanselBtn", &ButtonsControl::CanselBtn},
      {"SynhBtn", &ButtonsControl::SynhBtn},       {"InfoBtn", &ButtonsControl::InfoBtn},
  };
  for (const auto& [name, action] : kActions) {
    // The match is exact, so renaming a node in the scene changes its action or leaves it with the
    // warning below.
    if (nodeName() == name) {
      (this->*action)();
      return;
    }
  }
  engine::Log::Warning("ButtonsControl: no action for a button named " + nodeName());
}

void ButtonsControl::PlayBtn() {
  auto* main = root ? root->GetComponent<MainControl>() : nullptr;
  engine::AudioVoice* voice = VoiceOf(disk);
  if (!main || !voice) {
    engine::Log::Warning("ButtonsControl: " + nodeName() + " needs its root and deck");
    return;
  }
  if (isPlaying) {
    isPlaying = false;
    main->PauseDisk(disk, voice);
    // The sprites are the other way round from the loop, automix and record buttons: here `on`
    // shows while paused and `off` while playing.
    SetSprite(on);
  } else {
    isPlaying = true;
    // An empty deck first gets the top entry of its playlist, by way of that entry's own click
    // handler. With an empty playlist PlayDisk is still called and the button still changes to
    // playing.
    if (!voice->clip()) {
      const auto entries = MainControl::Entries(MainControl::GridOf(MainControl::PlaylistPanel(disk)));
      if (!entries.empty()) entries.front()->OnClick();
    }
    main->PlayDisk(disk, voice);
    SetSprite(off);
  }
  // Any deck not named "RightDisk" is stored under the left key.
  engine::SettingsStore::SetInt(disk->name == "RightDisk" ? "playStateR" : "playStateL", isPlaying ? 1 : 0);
}

void ButtonsControl::StopBtn() {
  auto* main = root ? root->GetComponent<MainControl>() : nullptr;
  engine::AudioVoice* voice = VoiceOf(disk);
  if (!main || !voice) return;
  main->StopDisk(disk, voice);
  // Sends the deck back to the beginning after stopping it, so the next play does not resume
  // midway.
  voice->SetTime(0);
}

void ButtonsControl::PrevBtn() {
  auto* main = root ? root->GetComponent<MainControl>() : nullptr;
  if (DiskControl* dc = DiskOf(disk); main && dc) main->PrevTrack(disk, dc->curSong);
}

void ButtonsControl::NextBtn() {
  auto* main = root ? root->GetComponent<MainControl>() : nullptr;
  if (DiskControl* dc = DiskOf(disk); main && dc) main->NextTrack(disk, dc->curSong);
}

void ButtonsControl::LoopBtn() {
  // The state and sprite flip even when the deck has no voice to loop.
  isPlaying = !isPlaying;
  if (engine::AudioVoice* voice = VoiceOf(disk)) voice->SetLoop(isPlaying);
  SetSprite(isPlaying ? on : off);
}

void ButtonsControl::PresetBtn() {
  auto* pack = root ? root->GetComponent<SoundPack>() : nullptr;
  if (!pack) {
    engine::Log::Warning("ButtonsControl: PresetBtn needs the SoundPack on its root");
    return;
  }
  presetNum += 1;
  // Presets count from 1, so with the default maximum, 12 is followed by 1.
  if (presetNum > maxPresetNum) presetNum = 1;
  std::weak_ptr<int> alive = lifetime_;
  // The swap reports back through a callback, which may come when this button no longer exists. It
  // therefore checks the weak reference before touching `this`.
  pack->ChangePreset(presetNum, [this, alive] {
    if (!alive.expired()) AfterPresetChange();
  });
}

void ButtonsControl::AfterPresetChange() {
  for (engine::Node* panel : {dopObj1, dopObj2}) {
    if (auto* playlist = panel ? panel->GetComponent<Playlist>() : nullptr) {
      playlist->UpdatePlaylist();
      playlist->UpdateNames();
    }
  }
  auto* pack = root ? root->GetComponent<SoundPack>() : nullptr;
  // Passing true allows one step down into rows; the nested call passes false, which ends the
  // descent there.
  if (dopObj3 && pack) ReassignPads(*dopObj3, *pack, true);
}

// The pad container holds the pads, or (one level down) the pad rows that hold them.
void ButtonsControl::ReassignPads(const engine::Node& container, const SoundPack& pack, bool rows) {
  for (const auto& child : container.children()) {
    const std::string& name = child->name;
    if (child->isDestroyed()) continue;
    auto* pad = child->GetComponent<PadSample>();
    if (!pad) {
      if (rows) ReassignPads(*child, pack, false);
      continue;
    }
    auto* voice = child->GetComponent<engine::AudioVoice>();
    // Only pads whose node name ends in ')' or 'd' and which have a voice take part; others keep
    // their sample.
    if (name.empty() || (name.back() != ')' && name.back() != 'd') || !voice) continue;
    const int index = pad->PadNum();
    // A pad numbered beyond the pack's sounds also keeps what it has.
    if (index < 0 || index >= static_cast<int>(pack.padSounds.size())) continue;
    // Giving a pad the sample it already holds would stop it while it loops.
    if (voice->clip() != pack.padSounds[index]) voice->SetClip(pack.padSounds[index]);
  }
}

void ButtonsControl::AutomixBtn() {
  isPlaying = !isPlaying;
  // Both platters follow this one button, whatever each was set to before.
  for (engine::Node* platter : {dopObj1, dopObj2})
    if (DiskControl* dc = DiskOf(platter)) dc->enableAutomix = isPlaying;
  SetSprite(isPlaying ? on : off);
}

void ButtonsControl::RecBtn() {
  auto* recorder = dopObj3 ? dopObj3->GetComponent<MixRecorder>() : nullptr;
  // Returning before isPlaying changes keeps the button from showing a recording that never began.
  if (!recorder) {
    engine::Log::Warning("ButtonsControl: RecBtn has no mix recorder linked");
    return;
  }
  if (isPlaying) {
    isPlaying = false;
    recorder->StopRecording();
    // Ending a recording brings the dopObj2 node into view; SaveBtn and CanselBtn hide theirs the
    // same way, through alpha, leaving the node itself active.
    SetAlpha(dopObj2, 1);
    SetSprite(off);
  } else {
    isPlaying = true;
    recorder->StartRecording();
    SetSprite(on);
  }
}

void ButtonsControl::SaveBtn() {
  // The dialog goes first: a save that fails at once shows it again for a retry.
  SetAlpha(dopObj2, 0);
  auto* saver = dopObj1 ? dopObj1->GetComponent<WavSaver>() : nullptr;
  if (!saver) {
    engine::Log::Warning("ButtonsControl: SaveBtn has no WAV writer linked");
    return;
  }
  // Shown only once a writer has been found, so a missing link does not leave the saving notice on
  // screen.
  SetAlpha(engine::Node::Find("Saving"), 1);
  engine::AudioVoice* voice = VoiceOf(dopObj1);
  // The clip may be null here, when the node has no voice or the voice holds nothing; Save is
  // called all the same.
  saver->Save(voice ? voice->clip() : nullptr);
}

void ButtonsControl::CanselBtn() { SetAlpha(dopObj2, 0); }

void ButtonsControl::SynhBtn() {
  engine::AudioVoice* first = VoiceOf(dopObj1);
  engine::AudioVoice* second = VoiceOf(dopObj2);
  // Both states are read before either voice is touched, so the two restarts follow each other
  // directly. A deck that is not playing stays as it is.
  const bool firstPlays = first && first->isPlaying();
  const bool secondPlays = second && second->isPlaying();
  if (firstPlays) Restart(first);
  if (secondPlays) Restart(second);
}

void ButtonsControl::InfoBtn() {
  auto* tour = dopObj1 ? dopObj1->GetComponent<HelpTour>() : nullptr;
  if (!tour) {
    engine::Log::Warning("ButtonsControl: InfoBtn has no help tour linked");
    return;
  }
  tour->InfoStart();
}

}  // namespace console
