/*
 * Adverts and focus changes lead to the same Pause and Unpause, which share one Paused flag. Pause
 * chooses between muting the voices and muting the device, and Unpause undoes whichever was
 * chosen.
 */
#include "console/audio_pause_manager.h"

#include <algorithm>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_voice.h"
#include "events/ad.h"

namespace console {

void AudioPauseManager::Awake() {
  auto subscribe = [this](engine::Event<>& event, void (AudioPauseManager::*handler)()) {
    advertSubscriptions_.push_back(event.Subscribe([this, handler] { (this->*handler)(); }));
  };
  subscribe(events::Interstitial::Impression, &AudioPauseManager::Pause);
  subscribe(events::RewardedVideo::Impression, &AudioPauseManager::Pause);
  subscribe(events::Interstitial::Closed, &AudioPauseManager::Unpause);
  subscribe(events::RewardedVideo::Closed, &AudioPauseManager::Unpause);
}

// A device mute set by this object is lifted here, since no later Unpause would come to do it.
void AudioPauseManager::OnDestroy() {
  advertSubscriptions_.clear();
  if (deviceOnly_) engine::AudioListener::SetDeviceMuted(false);
  deviceOnly_ = false;
}

void AudioPauseManager::OnApplicationFocus(bool hasFocus) {
  if (hasFocus) {
    Unpause();
  } else {
    Pause();
  }
}

// Pauses are not counted: after two calls, one Unpause ends the pause.
void AudioPauseManager::Pause() {
  if (Paused) return;
  sources.clear();
  Paused = true;
  // A recording runs: the device goes quiet but the voices play on into the recording.
  if (engine::AudioListener::outputRecorded()) {
    deviceOnly_ = true;
    engine::AudioListener::SetDeviceMuted(true);
    return;
  }
  for (engine::AudioVoice* voice : engine::AudioVoice::All()) {
    sources.push_back({voice, voice->mute()});
    voice->SetMute(true);
  }
}

void AudioPauseManager::Unpause() {
  if (!Paused) return;
  Paused = false;
  // Goes by what Pause did, not by whether a recording still runs, so one that ended meanwhile
  // still gets the device back.
  if (deviceOnly_) {
    deviceOnly_ = false;
    engine::AudioListener::SetDeviceMuted(false);
    return;
  }
  // A voice destroyed during the pause (a closed pop-up, a scene change) has nothing to restore.
  const std::vector<engine::AudioVoice*> alive = engine::AudioVoice::All();
  // The stored pointer is only compared until it is found among the living voices, and used after
  // that.
  for (const SoundSource& source : sources)
    if (std::find(alive.begin(), alive.end(), source.ASource) != alive.end()) source.ASource->SetMute(source.Mute);
  sources.clear();
}

}  // namespace console
