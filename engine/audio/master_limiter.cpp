#include "engine/audio/master_limiter.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/dsp_target.h"

namespace engine {
namespace {

// Once the gain is this close to 1 it snaps back, so quiet passages are bit-identical again.
constexpr float kRecoveredWithin = 1e-4f;

}  // namespace

void MasterLimiter::Prepare(int sampleRate) {
  const float rate = sampleRate > 0 ? float(sampleRate) : 44100.0f;
  sliceRecovery_ = std::exp(-float(kSlice) / (kReleaseSeconds * rate));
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

// The gain is set per slice of kSlice frames, from the slice's own peak: it drops at once to
// what the slice needs and climbs back in a ramp across the slice. Only the slices' gains form a
// sequence; the samples are worked in straight loops the compiler can vectorise.
AUDIO_DSP_CLONES void MasterLimiter::Limit(float* left, float* right, int frames) noexcept {
  float cut = cut_;
  for (int at = 0; at < frames; at += kSlice) {
    const int n = std::min(kSlice, frames - at);
    float* l = left + at;
    float* r = right + at;
    float peak = 0, finite = 0;
    for (int k = 0; k < n; ++k) {
      const float a = std::fabs(l[k]) > std::fabs(r[k]) ? std::fabs(l[k]) : std::fabs(r[k]);
      peak = a > peak ? a : peak;
      finite += (l[k] - l[k]) + (r[k] - r[k]);  // x - x is 0 for every finite x, NaN otherwise
    }
    if (finite != 0.0f) {
      // Not finite: silenced, so it neither passes nor drags the gain down.
      peak = 0;
      for (int k = 0; k < n; ++k) {
        l[k] = l[k] - l[k] == 0.0f ? l[k] : 0.0f;
        r[k] = r[k] - r[k] == 0.0f ? r[k] : 0.0f;
        const float a = std::fabs(l[k]) > std::fabs(r[k]) ? std::fabs(l[k]) : std::fabs(r[k]);
        peak = a > peak ? a : peak;
      }
    }
    const float before = 1.0f - cut;
    cut *= sliceRecovery_;
    if (cut < kRecoveredWithin) cut = 0;
    if (peak > kCeiling) cut = std::max(cut, 1.0f - kCeiling / peak);
    const float after = 1.0f - cut;
    if (after == 1.0f && before == 1.0f) continue;
    // Falling: at once, for the whole slice. Rising: a ramp that never passes `after`.
    const float from = after < before ? after : before;
    const float step = (after - from) / float(n);
    for (int k = 0; k < n; ++k) {
      const float g = from + step * float(k + 1);
      l[k] = std::clamp(l[k] * g, -kCeiling, kCeiling);
      r[k] = std::clamp(r[k] * g, -kCeiling, kCeiling);
    }
  }
  cut_ = cut;
}

}  // namespace engine
