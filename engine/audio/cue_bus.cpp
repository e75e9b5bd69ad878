/*
 * Keeps a second effect chain per mixer group and turns the cued signal into the headphone feed.
 * In each block BeginGroup brings a group's chain up to date, AddGroup filters its audio,
 * MixHeadphones blends the summed cue with the master, and ShapeDevice folds both into the device
 * buffer. Setters reach the audio thread only through relaxed atomics.
 */
#include "engine/audio/cue_bus.h"

#include <algorithm>

namespace engine {
namespace {

constexpr float kGlideSeconds = 0.01f;
constexpr DeckParam kMirroredParams[] = {DeckParam::Flange, DeckParam::Echo, DeckParam::Distor,
                                         DeckParam::Low,    DeckParam::Mid,  DeckParam::High};

// NaN fails v == v and becomes 0, since std::clamp would let it through.
float Clamp01(float v) { return v == v ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

}  // namespace

CueBus::CueBus() {
  for (auto& chain : chains_) chain = std::make_unique<DeckChain>();
  mixGlide_.Reset(mix_.load());
  volumeGlide_.Reset(volume_.load());
}

void CueBus::Prepare(float sampleRate) {
  sampleRate_ = sampleRate;
  for (auto& chain : chains_) chain->Prepare(sampleRate);
}

void CueBus::SetCued(int group, bool cued) {
  if (group >= 0 && group < kMaxGroups) cued_[group].store(cued, std::memory_order_relaxed);
}

bool CueBus::cued(int group) const {
  return group >= 0 && group < kMaxGroups && cued_[group].load(std::memory_order_relaxed);
}

void CueBus::SetMix(float mix) { mix_.store(Clamp01(mix), std::memory_order_relaxed); }

void CueBus::SetVolume(float volume) { volume_.store(Clamp01(volume), std::memory_order_relaxed); }

bool CueBus::BeginGroup(int group, const DeckChain& mirrored) noexcept {
  const bool on = cued_[group].load(std::memory_order_relaxed);
  DeckChain& chain = *chains_[group];
  if (on) {
    // Targets are copied before Reset, which snaps to them; the other way round, a newly cued
    // group would glide in from stale settings.
    for (DeckParam p : kMirroredParams) chain.SetTarget(p, mirrored.target(p));
    if (!wasCued_[group]) chain.Reset();
  }
  wasCued_[group] = on;
  return on;
}

void CueBus::AddGroup(int group, float* left, float* right, int frames) noexcept {
  chains_[group]->Process(left, right, frames);
}

void CueBus::MixHeadphones(float* cueL, float* cueR, const float* masterL, const float* masterR, int frames) noexcept {
  const auto mix = mixGlide_.Advance(mix_.load(std::memory_order_relaxed), frames, sampleRate_, kGlideSeconds);
  const auto volume = volumeGlide_.Advance(volume_.load(std::memory_order_relaxed), frames, sampleRate_, kGlideSeconds);
  for (int k = 0; k < frames; ++k) {
    const float m = mix.At(k, frames);
    const float v = volume.At(k, frames);
    // With m = 0.25, v = 0.5, cue 0.4 and master 0.8 this gives 0.5 × (0.3 + 0.2) = 0.25.
    cueL[k] = v * ((1.0f - m) * cueL[k] + m * masterL[k]);
    cueR[k] = v * ((1.0f - m) * cueR[k] + m * masterR[k]);
  }
}

void CueBus::ShapeDevice(float* out, const float* masterL, const float* masterR, const float* phonesL,
                         const float* phonesR, int frames) const noexcept {
  // Outside Split the buffer is left as the caller filled it.
  if (mode() != CueOutputMode::Split) return;
  for (int k = 0; k < frames; ++k) {
    out[2 * k] = 0.5f * (masterL[k] + masterR[k]);
    out[2 * k + 1] = 0.5f * (phonesL[k] + phonesR[k]);
  }
}

}  // namespace engine
