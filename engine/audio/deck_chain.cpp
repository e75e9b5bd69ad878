/*
 * Holds a target for each of seven parameters and turns them into per-block ramps that drive four
 * effects, run in place on a stereo block. SetTarget stores only an atomic; the smoothed copies
 * chase that target when AdvancePitch and Process advance them. Prepare has to run before Process
 * or Reset, because it allocates the flanger's delay lines that both of them write to.
 */
#include "engine/audio/deck_chain.h"

#include <algorithm>

namespace engine {
namespace {

// Indexed by the enum's integer value, so the order must match the declaration of DeckParam.
constexpr const char* kNames[kDeckParamCount] = {"Pitch", "Flange", "Echo", "Distor", "Low", "Mid", "High"};
constexpr float kGlideSeconds = 0.01f;

}  // namespace

const char* DeckChain::ParamName(DeckParam param) { return kNames[int(param)]; }

std::optional<DeckParam> DeckChain::ParamFromName(std::string_view name) {
  for (int i = 0; i < kDeckParamCount; ++i)
    if (name == kNames[i]) return DeckParam(i);
  return std::nullopt;
}

float DeckChain::DefaultValue(DeckParam param) {
  switch (param) {
    case DeckParam::Flange:
    case DeckParam::Echo:
    case DeckParam::Distor:
      return 0.0f;
    default:
      return 1.0f;
  }
}

float DeckChain::MinValue(DeckParam) { return 0.0f; }

float DeckChain::MaxValue(DeckParam param) {
  switch (param) {
    case DeckParam::Pitch:
      return 4.0f;
    case DeckParam::Flange:
    case DeckParam::Echo:
    case DeckParam::Distor:
      return 1.0f;
    default:
      return 2.0f;
  }
}

DeckChain::DeckChain() {
  for (int i = 0; i < kDeckParamCount; ++i) {
    targets_[i].store(DefaultValue(DeckParam(i)));
    smoothed_[i].Reset(DefaultValue(DeckParam(i)));
  }
}

void DeckChain::Prepare(float sampleRate) {
  sampleRate_ = sampleRate;
  flanger_.Prepare(sampleRate);
  echo_.Prepare(sampleRate);
  eq_.Prepare(sampleRate);
  // Snaps rather than glides, so values set before Prepare apply in full from the first block.
  for (int i = 0; i < kDeckParamCount; ++i) smoothed_[i].Reset(targets_[i].load());
}

void DeckChain::SetTarget(DeckParam param, float value) {
  // std::clamp would pass NaN through, since both of its comparisons come out false. Ordinary
  // values are limited per parameter: 5 is stored as 4 for Pitch but as 2 for Low.
  if (!(value == value)) value = DefaultValue(param);  // NaN
  targets_[int(param)].store(std::clamp(value, MinValue(param), MaxValue(param)), std::memory_order_relaxed);
}

// Process leaves Pitch out, so its glide moves on only here; a second call within a block would
// advance it twice.
SmoothedValue::Ramp DeckChain::AdvancePitch(int frames) noexcept {
  const int p = int(DeckParam::Pitch);
  return smoothed_[p].Advance(targets_[p].load(std::memory_order_relaxed), frames, sampleRate_, kGlideSeconds);
}

void DeckChain::Process(float* left, float* right, int frames) noexcept {
  // Each call moves that parameter's smoother on by the whole block, so it is made once per
  // parameter.
  auto glide = [&](DeckParam param) {
    const int i = int(param);
    return smoothed_[i].Advance(targets_[i].load(std::memory_order_relaxed), frames, sampleRate_, kGlideSeconds);
  };
  flanger_.Process(left, right, frames, glide(DeckParam::Flange));
  echo_.Process(left, right, frames, glide(DeckParam::Echo));
  distortion_.Process(left, right, frames, glide(DeckParam::Distor));
  const auto low = glide(DeckParam::Low);
  const auto mid = glide(DeckParam::Mid);
  const auto high = glide(DeckParam::High);
  eq_.Process(left, right, frames, low, mid, high);
}

void DeckChain::Reset() noexcept {
  flanger_.Reset();
  echo_.Reset();
  eq_.Reset();
  for (int i = 0; i < kDeckParamCount; ++i) smoothed_[i].Reset(targets_[i].load(std::memory_order_relaxed));
}

}  // namespace engine
