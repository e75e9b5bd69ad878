#include "console/audio_pause_manager.h"

#include <algorithm>

#include "engine/audio/audio_voice.h"

namespace console {

void AudioPauseManager::OnApplicationFocus(bool hasFocus) {
  if (hasFocus) {
    Unpause();
  } else {
    Pause();
  }
}

void AudioPauseManager::Pause() {
  if (Paused) return;
  sources.clear();
  Paused = true;
  for (engine::AudioVoice* voice : engine::AudioVoice::All()) {
    sources.push_back({voice, voice->mute()});
    voice->SetMute(true);
  }
}

void AudioPauseManager::Unpause() {
  if (!Paused) return;
  Paused = false;
  // A voice destroyed during the pause (a closed pop-up, a scene change) has nothing to restore.
  const std::vector<engine::AudioVoice*> alive = engine::AudioVoice::All();
  for (const SoundSource& source : sources)
    if (std::find(alive.begin(), alive.end(), source.ASource) != alive.end()) source.ASource->SetMute(source.Mute);
  sources.clear();
}

}  // namespace console
