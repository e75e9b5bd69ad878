#pragma once
// Mutes every voice while the app is in the background or an advert covers it: Pause records
// each voice with its own mute flag and mutes it; Unpause gives each recorded voice that still
// exists its recorded flag back. Playback runs on silently. A second Pause while paused keeps
// the first record, so a voice the user had muted stays muted. Focus lost pauses, focus gained
// unpauses. Pause and Unpause are also the handlers for the impression and closed notifications
// of interstitial and rewarded-video adverts, from Awake to OnDestroy. While something records
// the output (AudioListener::outputRecorded), a pause mutes the device instead of the voices, so
// the recording keeps the mix that plays on. Main thread only.
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {
class AudioVoice;
}

namespace console {

struct SoundSource {
  engine::AudioVoice* ASource = nullptr;
  bool Mute = false;  // the voice's flag before the pause
};

class AudioPauseManager : public engine::Component {
 public:
  bool Paused = false;
  std::vector<SoundSource> sources;

  void Awake() override;
  void OnDestroy() override;
  void OnApplicationFocus(bool hasFocus) override;
  void Pause();
  void Unpause();

 private:
  std::vector<engine::Subscription> advertSubscriptions_;
  bool deviceOnly_ = false;  // this pause muted the device, not the voices
};

}  // namespace console
