#include "engine/audio/master_limiter.h"

#include <cmath>

#include "engine/audio/dsp_target.h"

namespace engine {
namespace {

// Once the gain is this close to 1 it snaps back, so quiet passages are bit-identical again.
constexpr float kRecoveredWithin = 1e-4f;

}  // namespace

void MasterLimiter::Prepare(int sampleRate) {
  const float rate = sampleRate > 0 ? float(sampleRate) : 44100.0f;
  recovery_ = std::exp(-1.0f / (kReleaseSeconds * rate));
}

AUDIO_DSP_CLONES void MasterLimiter::Process(float* left, float* right, int frames) noexcept {
  if (cut_ == 0.0f) {
    // The common case: a block with no sample beyond full scale (NaN fails the test too).
    bool quiet = true;
    for (int k = 0; k < frames; ++k) quiet &= std::fabs(left[k]) <= kCeiling && std::fabs(right[k]) <= kCeiling;
    if (quiet) return;
  }
  Limit(left, right, frames);
}

void MasterLimiter::Limit(float* left, float* right, int frames) noexcept {
  float cut = cut_;
  for (int k = 0; k < frames; ++k) {
    float l = left[k], r = right[k];
    if (!std::isfinite(l)) l = 0;
    if (!std::isfinite(r)) r = 0;
    cut *= recovery_;
    if (cut < kRecoveredWithin) cut = 0;
    const float peak = std::fmax(std::fabs(l), std::fabs(r));
    if (peak * (1.0f - cut) > kCeiling) cut = 1.0f - kCeiling / peak;
    const float g = 1.0f - cut;
    left[k] = std::fmin(std::fmax(l * g, -kCeiling), kCeiling);
    right[k] = std::fmin(std::fmax(r * g, -kCeiling), kCeiling);
  }
  cut_ = cut;
}

}  // namespace engine
