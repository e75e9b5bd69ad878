/*
 * Splits a stereo block into three bands, scales each by a gain that ramps across the block, and
 * sums them back in place. Prepare computes the coefficients and clears the state, so it has to
 * run before Process. Process carries the filter state and the bypass crossfade from one block to
 * the next, working on local copies that it stores back at the end.
 */
#include "engine/audio/three_band_eq.h"

#include <algorithm>

#include "engine/audio/dsp_target.h"

namespace engine {
namespace {

constexpr float kEngageSeconds = 0.05f;

}  // namespace

void ThreeBandEq::Prepare(float sampleRate) {
  sampleRate_ = sampleRate;
  // The cap keeps the upper crossover below Nyquist at low sample rates: at 8000 Hz it becomes
  // 3200 Hz, while from 10000 Hz up the constant applies.
  const double high = std::min(kHighCrossoverHz, 0.4 * sampleRate);
  const auto lp1 = BiquadCoefficients::LowPass(kLowCrossoverHz, sampleRate);
  const auto hp1 = BiquadCoefficients::HighPass(kLowCrossoverHz, sampleRate);
  const auto lp2 = BiquadCoefficients::LowPass(high, sampleRate);
  const auto ap2 = BiquadCoefficients::AllPass(high, sampleRate);
  for (int lane : {0, 1}) {
    split_.Set(lane, lp1), split_.Set(lane + 2, hp1);
    splitEnd_.Set(lane, lp1), splitEnd_.Set(lane + 2, hp1);
    restSplit_.Set(lane, lp2), restSplit_.Set(lane + 2, ap2);
    finish_.Set(lane, lp2), finish_.Set(lane + 2, ap2);
  }
  engageStep_ = 1.0f / (kEngageSeconds * sampleRate);
  Reset();
}

void ThreeBandEq::Reset() noexcept {
  for (Biquad4* b : {&split_, &splitEnd_, &restSplit_, &finish_}) b->s1 = b->s2 = Lanes{};
  engaged_ = 0;
}

AUDIO_DSP_CLONES void ThreeBandEq::Process(float* left, float* right, int frames, SmoothedValue::Ramp low,
                                           SmoothedValue::Ramp mid, SmoothedValue::Ramp high) noexcept {
  const bool unity =
      low.from == 1.0f && low.to == 1.0f && mid.from == 1.0f && mid.to == 1.0f && high.from == 1.0f && high.to == 1.0f;
  // Comparing with exactly 0 works because the crossfade is clamped to its target, so it lands on
  // 0 or 1 without rounding error.
  if (unity && engaged_ == 0.0f) return;
  if (!unity && engaged_ == 0.0f) Reset();  // filters start from rest as the crossfade begins
  const float target = unity ? 0.0f : 1.0f;
  const float inv = 1.0f / float(frames);
  const float dl = (low.to - low.from) * inv, dm = (mid.to - mid.from) * inv, dh = (high.to - high.from) * inv;
  float gl = low.from, gm = mid.from, gh = high.from;
  float engaged = engaged_;
  Biquad4 split = split_, splitEnd = splitEnd_, restSplit = restSplit_, finish = finish_;
  // Lanes (left, right, left, right) throughout; the three bands of both channels.
  // The low crossover's low-pass and high-pass sum to its allpass (fourth-order
  // Linkwitz-Riley), so low + mid + high is the input through both crossovers' allpasses.
  auto bands = [&](float l, float r, Lanes& lowBand, Lanes& midBand, Lanes& highBand) {
    const Lanes split1 = splitEnd.Process(split.Process(Lanes{l, r, l, r}));  // low band | rest
    const Lanes rest = __builtin_shufflevector(split1, split1, 2, 3, 2, 3);
    const Lanes b = restSplit.Process(rest);  // mid low-passed once | rest allpassed
    // Indices 4 and 5 take the low band from split1, so one call completes the mid band and gives
    // the low band the matching phase turn.
    const Lanes f = finish.Process(__builtin_shufflevector(b, split1, 0, 1, 4, 5));  // mid | low aligned
    lowBand = __builtin_shufflevector(f, f, 2, 3, 2, 3);
    midBand = f;
    // Taking the mid band away from the allpassed rest leaves the high band. Only lanes 0 and 1
    // are meaningful here, and only those are read.
    highBand = __builtin_shufflevector(b, b, 2, 3, 2, 3) - f;
  };
  if (engaged == 1.0f && target == 1.0f) {
    for (int i = 0; i < frames; ++i) {
      gl += dl, gm += dm, gh += dh;
      Lanes lo, mi, hi;
      bands(left[i], right[i], lo, mi, hi);
      const Lanes y = gl * lo + gm * mi + gh * hi;
      left[i] = y[0];
      right[i] = y[1];
    }
  } else {
    for (int i = 0; i < frames; ++i) {
      gl += dl, gm += dm, gh += dh;
      // If the gains change direction mid-fade, this turns round from the current value, and the
      // filters keep their state.
      engaged = target > engaged ? std::min(target, engaged + engageStep_) : std::max(target, engaged - engageStep_);
      Lanes lo, mi, hi;
      bands(left[i], right[i], lo, mi, hi);
      const Lanes y = gl * lo + gm * mi + gh * hi;
      left[i] += engaged * (y[0] - left[i]);
      right[i] += engaged * (y[1] - right[i]);
    }
  }
  split_ = split, splitEnd_ = splitEnd, restSplit_ = restSplit, finish_ = finish;
  engaged_ = engaged;
}

}  // namespace engine
