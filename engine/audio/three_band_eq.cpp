#include "engine/audio/three_band_eq.h"

#include <algorithm>

namespace engine {
namespace {

constexpr float kEngageSeconds = 0.05f;

}  // namespace

void ThreeBandEq::Channel::Reset() {
  for (Biquad* b : {&lowA, &lowB, &lowAll, &midA, &midB, &restAll, &lowAlign}) b->Reset();
}

void ThreeBandEq::Channel::Configure(const BiquadCoefficients& lp1, const BiquadCoefficients& ap1,
                                     const BiquadCoefficients& lp2, const BiquadCoefficients& ap2) {
  lowA.c = lowB.c = lp1;
  lowAll.c = ap1;
  midA.c = midB.c = lp2;
  restAll.c = lowAlign.c = ap2;
}

void ThreeBandEq::Prepare(float sampleRate) {
  sampleRate_ = sampleRate;
  const double high = std::min(kHighCrossoverHz, 0.4 * sampleRate);
  const auto lp1 = BiquadCoefficients::LowPass(kLowCrossoverHz, sampleRate);
  const auto ap1 = BiquadCoefficients::AllPass(kLowCrossoverHz, sampleRate);
  const auto lp2 = BiquadCoefficients::LowPass(high, sampleRate);
  const auto ap2 = BiquadCoefficients::AllPass(high, sampleRate);
  left_.Configure(lp1, ap1, lp2, ap2);
  right_.Configure(lp1, ap1, lp2, ap2);
  engageStep_ = 1.0f / (kEngageSeconds * sampleRate);
  Reset();
}

void ThreeBandEq::Reset() noexcept {
  left_.Reset();
  right_.Reset();
  engaged_ = 0;
}

void ThreeBandEq::Process(float* left, float* right, int frames, SmoothedValue::Ramp low, SmoothedValue::Ramp mid,
                          SmoothedValue::Ramp high) noexcept {
  const bool unity = low.from == 1.0f && low.to == 1.0f && mid.from == 1.0f && mid.to == 1.0f &&
                     high.from == 1.0f && high.to == 1.0f;
  if (unity && engaged_ == 0.0f) return;
  if (!unity && engaged_ == 0.0f) Reset();  // filters start from rest as the crossfade begins
  const float target = unity ? 0.0f : 1.0f;
  const float inv = 1.0f / float(frames);
  const float dl = (low.to - low.from) * inv, dm = (mid.to - mid.from) * inv, dh = (high.to - high.from) * inv;
  float gl = low.from, gm = mid.from, gh = high.from;
  float engaged = engaged_;
  auto band = [](Channel& c, float x, float gLow, float gMid, float gHigh) {
    const float lowBand = c.lowB.Process(c.lowA.Process(x));
    const float rest = c.lowAll.Process(x) - lowBand;
    const float midBand = c.midB.Process(c.midA.Process(rest));
    const float highBand = c.restAll.Process(rest) - midBand;
    return gLow * c.lowAlign.Process(lowBand) + gMid * midBand + gHigh * highBand;
  };
  for (int i = 0; i < frames; ++i) {
    gl += dl, gm += dm, gh += dh;
    engaged = target > engaged ? std::min(target, engaged + engageStep_) : std::max(target, engaged - engageStep_);
    const float yl = band(left_, left[i], gl, gm, gh);
    const float yr = band(right_, right[i], gl, gm, gh);
    left[i] += engaged * (yl - left[i]);
    right[i] += engaged * (yr - right[i]);
  }
  engaged_ = engaged;
}

}  // namespace engine
