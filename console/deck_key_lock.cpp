/*
 * Keeps a deck's key lock choice, shows it on the button and applies it to the voice. SetOn only
 * records and shows the choice; Update compares it with the voice each frame, so a voice that
 * differs is corrected there.
 */
#include "console/deck_key_lock.h"

#include "console/disk_control.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/node.h"
#include "engine/store/settings_store.h"
#include "engine/ui/label.h"

namespace console {

void DeckKeyLock::SetOn(bool on) {
  on_ = on;
  if (!storeKey.empty()) engine::SettingsStore::SetInt(storeKey, on ? 1 : 0);
  Show();
}

void DeckKeyLock::Show() {
  if (label) label->color = on_ ? lit : unlit;
  if (mark) mark->text = on_ ? kMark : "";
}

void DeckKeyLock::Start() {
  on_ = !storeKey.empty() && engine::SettingsStore::GetInt(storeKey) == 1;
  if (auto* voice = disk ? disk->GetComponent<engine::AudioVoice>() : nullptr) voice->PrepareKeyLock();
  Show();
}

void DeckKeyLock::Update() {
  auto* voice = disk ? disk->GetComponent<engine::AudioVoice>() : nullptr;
  if (!voice) return;
  const auto* turntable = disk->GetComponent<DiskControl>();
  // Holding the platter suspends the lock without touching on_, so letting go restores it.
  const bool engaged = on_ && !(turntable && turntable->isPressed);
  if (voice->keyLock() != engaged) voice->SetKeyLock(engaged);
}

}  // namespace console
