#include "console/tempo_fader.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_voice.h"
#include "engine/core/node.h"
#include "engine/store/settings_store.h"

namespace console {

namespace {
// Bumped whenever the range is switched here, so faders read the store only then, not every frame.
int rangeGeneration = 0;
}  // namespace

int TempoFader::RangePercent() {
  const int stored = engine::SettingsStore::GetInt(kRangeKey);
  for (int r : kRanges)
    if (r == stored) return r;
  return kRanges[0];
}

int TempoFader::NextRange() {
  const int current = RangePercent();
  int next = kRanges[0];
  for (size_t i = 0; i < std::size(kRanges); ++i)
    if (kRanges[i] == current) next = kRanges[(i + 1) % std::size(kRanges)];
  engine::SettingsStore::SetInt(kRangeKey, next);
  ++rangeGeneration;
  return next;
}

double TempoFader::faderRate() const { return 1.0 + (value() - 0.5) * 2.0 * range_ / 100.0; }

bool TempoFader::SetFaderRate(double rate) {
  const double v = 0.5 + (rate - 1.0) * 100.0 / (2.0 * range_);
  SetValue(static_cast<float>(std::clamp(v, 0.0, 1.0)));
  Push();
  return v >= -1e-6 && v <= 1.0 + 1e-6;
}

void TempoFader::SetBend(double bend) {
  bend_ = bend;
  Push();
}

void TempoFader::Start() {
  range_ = RangePercent();
  generation_ = rangeGeneration;
  SetValueSilently(0.5f);
  engine::Slider::Start();
  Push();
}

// A new range keeps the rate the deck plays at, as far as the new range reaches.
void TempoFader::Update() {
  if (generation_ == rangeGeneration) {
    Push();
    return;
  }
  generation_ = rangeGeneration;
  const int range = RangePercent();
  if (range != range_) {
    const double rate = faderRate();
    range_ = range;
    SetFaderRate(rate);
  }
  Push();
}

void TempoFader::OnDoubleClick() {
  SetValue(0.5f);
  Push();
}

void TempoFader::Push() {
  auto* voice = disk ? disk->GetComponent<engine::AudioVoice>() : nullptr;
  if (voice && voice->tempo() != static_cast<float>(rate())) voice->SetTempo(static_cast<float>(rate()));
}

}  // namespace console
