#include "engine/audio/distortion.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/dsp_target.h"

namespace engine {
namespace {

constexpr float kMaxExtraDrive = 30.0f;
constexpr float kReferenceLevel = 0.25f;  // a tone of this peak keeps its level when clipped

typedef float Lanes __attribute__((vector_size(16)));

// A rational tanh: exact at 0, reaches 1 at |x| = 3 and stays there. Four samples at a time.
inline Lanes SoftClip(Lanes x) noexcept {
  x = x > 3.0f ? Lanes{} + 3.0f : x;
  x = x < -3.0f ? Lanes{} - 3.0f : x;
  const Lanes x2 = x * x;
  return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

inline float SoftClip(float x) noexcept { return SoftClip(Lanes{x, 0, 0, 0})[0]; }

}  // namespace

AUDIO_DSP_CLONES void Distortion::Process(float* left, float* right, int frames, SmoothedValue::Ramp amount) noexcept {
  if (amount.from == 0.0f && amount.to == 0.0f) return;
  // Drive and make-up gain change slowly; computing them at the block's ends and gliding
  // between keeps the per-sample work to the clipper.
  auto makeup = [](float drive) { return kReferenceLevel / SoftClip(kReferenceLevel * drive); };
  const float drive0 = 1.0f + kMaxExtraDrive * amount.from * amount.from;
  const float drive1 = 1.0f + kMaxExtraDrive * amount.to * amount.to;
  const float gain0 = makeup(drive0), gain1 = makeup(drive1);
  const float inv = 1.0f / float(frames);
  const float dDrive = (drive1 - drive0) * inv, dGain = (gain1 - gain0) * inv, dMix = (amount.to - amount.from) * inv;
  const Lanes step = {1, 2, 3, 4};
  for (float* channel : {left, right}) {
    int i = 0;
    for (; i + 4 <= frames; i += 4) {
      const Lanes f = float(i) + step;
      const Lanes drive = drive0 + dDrive * f;
      const Lanes gain = gain0 + dGain * f;
      const Lanes mix = amount.from + dMix * f;
      Lanes x;
      __builtin_memcpy(&x, channel + i, sizeof x);
      const Lanes y = x + mix * (gain * SoftClip(drive * x) - x);
      __builtin_memcpy(channel + i, &y, sizeof y);
    }
    for (; i < frames; ++i) {
      const float f = float(i + 1);
      const float x = channel[i];
      channel[i] = x + (amount.from + dMix * f) * ((gain0 + dGain * f) * SoftClip((drive0 + dDrive * f) * x) - x);
    }
  }
}

}  // namespace engine
