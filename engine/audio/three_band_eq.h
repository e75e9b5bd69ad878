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
  struct Channel {
    Biquad lowA, lowB;    // low-pass at the low crossover (two Butterworth sections: LR4)
    Biquad lowAll;        // allpass at the low crossover: low + rest = this allpass
    Biquad midA, midB;    // low-pass at the high crossover, on the rest
    Biquad restAll;       // allpass at the high crossover, on the rest
    Biquad lowAlign;      // the same allpass on the low band, so the bands stay in phase
    void Reset();
    void Configure(const BiquadCoefficients& lp1, const BiquadCoefficients& ap1, const BiquadCoefficients& lp2,
                   const BiquadCoefficients& ap2);
  };

  float sampleRate_ = 44100;
  Channel left_, right_;
  float engaged_ = 0;      // 0 bypassed … 1 fully processed
  float engageStep_ = 0;   // change per sample while crossfading
};

}  // namespace engine
