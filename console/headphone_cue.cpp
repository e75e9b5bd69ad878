/*
 * Drives the headphone cue from the screen: a toggle per deck, the mix and volume knobs, and an
 * output mode that steps round four choices. Every change ends in Apply, which rewrites the
 * captions and pushes the whole state to the cue bus of the current audio graph. Start has to run
 * before the knobs act, since it restores the stored values and subscribes to them. The deck
 * toggles themselves are not stored.
 */
#include "console/headphone_cue.h"

#include "console/ui_knob.h"
#include "engine/audio/audio_graph.h"
#include "engine/audio/mixer_params.h"
#include "engine/core/log.h"
#include "engine/store/settings_store.h"
#include "engine/ui/label.h"

namespace console {

using engine::CueOutputMode;

namespace {

constexpr int kModes = 4;

bool ChoosesBackend(CueOutputMode mode) { return mode == CueOutputMode::TwoDevices || mode == CueOutputMode::Jack; }

}  // namespace

std::string HeadphoneCue::ModeText(CueOutputMode mode) {
  switch (mode) {
    case CueOutputMode::Split:
      return "PHONES: SPLIT";
    case CueOutputMode::TwoDevices:
      return "PHONES: 2 CARDS";
    case CueOutputMode::Jack:
      return "PHONES: JACK";
    default:
      return "PHONES: OFF";
  }
}

void HeadphoneCue::Start() {
  const int stored = engine::SettingsStore::GetInt(kModeKey, int(CueOutputMode::Stereo));
  // A stored number outside 0 to 3 falls back to Stereo, so the cast cannot yield a mode that does
  // not exist.
  mode_ = stored >= 0 && stored < kModes ? CueOutputMode(stored) : CueOutputMode::Stereo;
  // The knobs show the stored levels; their change events then keep the store and the bus in step.
  if (mixKnob) {
    // Set before subscribing, so restoring the level does not run OnKnob and write it back.
    mixKnob->SetValue(engine::SettingsStore::GetFloat(kMixKey, 0.0f));
    mixKnob->OnValueChange.SubscribeForever([this] { OnKnob(mixKnob, kMixKey); });
  }
  if (volumeKnob) {
    volumeKnob->SetValue(engine::SettingsStore::GetFloat(kVolumeKey, 1.0f));
    volumeKnob->OnValueChange.SubscribeForever([this] { OnKnob(volumeKnob, kVolumeKey); });
  }
  Apply();
}

void HeadphoneCue::OnKnob(UIKnob* knob, const char* key) {
  engine::SettingsStore::SetFloat(key, knob->value());
  Apply();
}

void HeadphoneCue::ToggleCue(bool leftDeck) {
  cued_[leftDeck ? 0 : 1] = !cued_[leftDeck ? 0 : 1];
  Apply();
}

bool HeadphoneCue::cued(bool leftDeck) const { return cued_[leftDeck ? 0 : 1]; }

void HeadphoneCue::NextMode() {
  const CueOutputMode before = mode_;
  // Steps round: 3 + 1 wraps to 0.
  mode_ = CueOutputMode((int(mode_) + 1) % kModes);
  engine::SettingsStore::SetInt(kModeKey, int(mode_));
  // The old mode counts too: leaving a mode that chose the backend also waits for the next start.
  if (ChoosesBackend(before) || ChoosesBackend(mode_))
    engine::Log::Info("Headphone output '" + ModeText(mode_) + "' takes effect at the next start");
  Apply();
}

void HeadphoneCue::Apply() {
  if (leftLabel) leftLabel->text = cued_[0] ? "CUE ON" : "CUE";
  if (rightLabel) rightLabel->text = cued_[1] ? "CUE ON" : "CUE";
  if (modeLabel) modeLabel->text = ModeText(mode_);
  engine::AudioGraph* graph = engine::AudioGraph::Current();
  // The captions are already up to date here; without a graph there is no bus to set.
  if (!graph) return;
  engine::CueBus& bus = graph->cue();
  bus.SetCued(graph->FindGroup(engine::MixerParams::kLeftGroup), cued_[0]);
  bus.SetCued(graph->FindGroup(engine::MixerParams::kRightGroup), cued_[1]);
  // A scene without the knob uses the stored level.
  bus.SetMix(mixKnob ? mixKnob->value() : engine::SettingsStore::GetFloat(kMixKey, 0.0f));
  bus.SetVolume(volumeKnob ? volumeKnob->value() : engine::SettingsStore::GetFloat(kVolumeKey, 1.0f));
  bus.SetMode(mode_);
}

}  // namespace console
