#pragma once
// State-variable filter (topology-preserving transform): stable under fast cutoff changes, so it
// can be swept per block. Not thread-safe; one instance per signal.
#include <algorithm>
#include <cmath>

#include "stereo_buffer.h"

namespace demo_packs {

class SvfFilter {
 public:
  enum class Mode { LowPass, BandPass, HighPass };

  explicit SvfFilter(Mode mode = Mode::LowPass) : mode_(mode) {}

  // cutoffHz is clamped to the audible range; resonance 0 (flat, Q 0.7) … 0.98 (ringing).
  void Set(float cutoffHz, float resonance) {
    float fc = std::clamp(cutoffHz, 16.0f, 0.45f * kSampleRate);
    float g = std::tan(3.14159265f * fc / kSampleRate);
    k_ = std::max(0.02f, 1.4142f * (1.0f - resonance));
    a1_ = 1.0f / (1.0f + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
  }
  void Reset() { ic1_ = ic2_ = 0.0f; }

  float Process(float v0) {
    float v3 = v0 - ic2_;
    float v1 = a1_ * ic1_ + a2_ * v3;
    float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0f * v1 - ic1_;
    ic2_ = 2.0f * v2 - ic2_;
    switch (mode_) {
      case Mode::LowPass:
        return v2;
      case Mode::BandPass:
        return k_ * v1;
      case Mode::HighPass:
        return v0 - k_ * v1 - v2;
    }
    return v2;
  }

 private:
  Mode mode_;
  float k_ = 1.4142f, a1_ = 1.0f, a2_ = 0.0f, a3_ = 0.0f;
  float ic1_ = 0.0f, ic2_ = 0.0f;
};

}  // namespace demo_packs
