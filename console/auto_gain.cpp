/*
 * Steers the gain of one deck's voice towards a loudness target: Start loads the target, and
 * Update works out the gain each frame from the analysis and the cached on/off setting.
 */
#include "console/auto_gain.h"

#include <algorithm>
#include <cmath>

#include "console/deck_tempo.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/node.h"
#include "engine/store/settings_store.h"

namespace console {

namespace {
// Read from the store once and whenever SetOn changes it, not every frame.
int cachedOn = -1;
}  // namespace

bool AutoGain::On() {
  if (cachedOn < 0) cachedOn = engine::SettingsStore::GetInt(kOnKey) == 1 ? 1 : 0;
  return cachedOn == 1;
}

void AutoGain::SetOn(bool on) {
  engine::SettingsStore::SetInt(kOnKey, on ? 1 : 0);
  cachedOn = on ? 1 : 0;
}

double AutoGain::GainFor(double lufs, double target) {
  if (!std::isfinite(lufs) || !std::isfinite(target)) return 1.0;
  // Only boosts are limited, cuts are not: -20 LUFS at target -14 needs 6 dB, a factor of about 2,
  // while -40 would need 26 dB and gets 12, about 4.
  return std::pow(10.0, std::min(kMaxBoostDb, target - lufs) / 20.0);
}

void AutoGain::Start() {
  const float stored = engine::SettingsStore::GetFloat(kTargetKey, float(kDefaultTarget));
  // A stored target outside -60 up to, but not including, 0 gives way to the default.
  target_ = stored < -60.0f || stored >= 0.0f ? kDefaultTarget : double(stored);
}

void AutoGain::Update() {
  auto* voice = disk ? disk->GetComponent<engine::AudioVoice>() : nullptr;
  if (!voice) return;
  double gain = 1.0;
  const auto* analysis = tempo ? tempo->analysis() : nullptr;
  if (analysis && analysis->hasLoudness() && On()) gain = GainFor(analysis->lufs, target_);
  if (voice->gain() != float(gain)) voice->SetGain(float(gain));
}

}  // namespace console
