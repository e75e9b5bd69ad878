#pragma once
// Three-band kill equaliser: fourth-order Linkwitz-Riley crossovers at 250 Hz and 4 kHz split
// the signal into low, mid and high bands that are scaled by their gains (0 … 2) and summed.
// Band gain 0 removes a tone at the band's centre (60 Hz, 1 kHz, 16 kHz) by more than 40 dB.
// With every gain at 1 the equaliser is bypassed exactly; leaving or entering the bypass
// crossfades over 50 ms so the crossover's phase turn never clicks. Prepare on the main thread,
// Process on the audio thread.
#include "engine/audio/biquad.h"
#include "engine/audio/smoothed_value.h"

namespace engine {

class ThreeBandEq {
 public:
  static constexpr double kLowCrossoverHz = 250.0;
  static constexpr double kHighCrossoverHz = 4000.0;

  void Prepare(float sampleRate);
  // audio thread: in place on planar channels.
  void Process(float* left, float* right, int frames, SmoothedValue::Ramp low, SmoothedValue::Ramp mid,
               SmoothedValue::Ramp high) noexcept;
  void Reset() noexcept;

 private:
  // Four lanes processed at once; each lane has its own coefficients and state.
  typedef float Lanes __attribute__((vector_size(16)));
  struct Biquad4 {
    Lanes b0, b1, b2, a1, a2;
    Lanes s1{}, s2{};
    Lanes Process(Lanes x) noexcept {
      const Lanes y = b0 * x + s1;
      s1 = b1 * x - a1 * y + s2;
      s2 = b2 * x - a2 * y;
      return y;
    }
    void Set(int lane, const BiquadCoefficients& c) {
      b0[lane] = c.b0, b1[lane] = c.b1, b2[lane] = c.b2, a1[lane] = c.a1, a2[lane] = c.a2;
    }
  };

  float sampleRate_ = 44100;
  // Lanes (left, right, left, right):
  Biquad4 split_;         // low-pass | high-pass at the low crossover, first sections
  Biquad4 splitEnd_;      // their second sections: the low band | the rest
  Biquad4 restSplit_;     // low-pass and allpass at the high crossover on the rest
  Biquad4 finish_;        // second low-pass section of the mid band, and the low band's allpass
  float engaged_ = 0;     // 0 bypassed … 1 fully processed
  float engageStep_ = 0;  // change per sample while crossfading
};

}  // namespace engine
