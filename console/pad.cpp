#include "console/pad.h"

#include "engine/audio/audio_voice.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/ui/sprite.h"

namespace console {

void Pad::Awake() {
  voice_ = GetComponent<engine::AudioVoice>();
  sprite_ = GetComponent<engine::Sprite>();
  if (!voice_) engine::Log::Warning("Pad: " + nodeName() + " has no voice");
}

void Pad::OnPress(bool pressed) {
  if (pressed) {
    Press();
  } else {
    Release();
  }
}

void Pad::Press() {
  timer = 0;
  // A hand-over or sprite reset still pending from an earlier press belongs to that press: left
  // alone, it would start a second loop over this press's one-shot or blank the pad while held.
  CancelInvoke();
  if (stateLoop) {
    stateLoop = false;
    if (voice_) voice_->Stop();
    ShowSprite(off);
    return;
  }
  statePress = true;
  timer = static_cast<float>(engine::Time::time);
  if (voice_) {
    voice_->Stop();
    voice_->SetLoop(false);
    if (voice_->clip()) voice_->PlayOneShot(voice_->clip());
  }
  ShowSprite(on);
}

void Pad::Release() {
  timer = 0;
  statePress = false;
  Invoke([this] { OffPad(); }, kOffDelay);
}

void Pad::Update() {
  if (!statePress || engine::Time::time - timer <= kHoldSeconds) return;
  stateLoop = true;
  Release();
  ShowSprite(loop);
  const double length = voice_ && voice_->clip() ? voice_->clip()->length() : 0;
  Invoke([this] { LoopPad(); }, length - kHoldSeconds);
}

void Pad::LoopPad() {
  if (!stateLoop || !voice_) return;
  voice_->SetLoop(true);
  voice_->Play();
}

void Pad::OffPad() {
  if (!stateLoop) ShowSprite(off);
}

void Pad::ShowSprite(const std::string& name) {
  if (sprite_) sprite_->spriteName = name;
}

}  // namespace console
