#include "engine/audio/distortion.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kMaxExtraDrive = 30.0f;
constexpr float kReferenceLevel = 0.25f;  // a tone of this peak keeps its level when clipped

// A rational tanh: exact at 0, reaches 1 at |x| = 3 and stays there.
inline float SoftClip(float x) noexcept {
  x = std::clamp(x, -3.0f, 3.0f);
  const float x2 = x * x;
  return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

}  // namespace

void Distortion::Process(float* left, float* right, int frames, SmoothedValue::Ramp amount) noexcept {
  if (amount.from == 0.0f && amount.to == 0.0f) return;
  // Drive and make-up gain change slowly; computing them at the block's ends and gliding
  // between keeps the per-sample work to the clipper.
  auto makeup = [](float drive) { return kReferenceLevel / SoftClip(kReferenceLevel * drive); };
  const float drive0 = 1.0f + kMaxExtraDrive * amount.from * amount.from;
  const float drive1 = 1.0f + kMaxExtraDrive * amount.to * amount.to;
  const float gain0 = makeup(drive0), gain1 = makeup(drive1);
  for (int i = 0; i < frames; ++i) {
    const float f = float(i + 1) / float(frames);
    const float drive = drive0 + (drive1 - drive0) * f;
    const float gain = gain0 + (gain1 - gain0) * f;
    const float mix = amount.from + (amount.to - amount.from) * f;
    left[i] += mix * (gain * SoftClip(drive * left[i]) - left[i]);
    right[i] += mix * (gain * SoftClip(drive * right[i]) - right[i]);
  }
}

}  // namespace engine
