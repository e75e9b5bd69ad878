#pragma once
// A second-order IIR section (transposed direct form II) and the designs the effects use.
// Coefficients are computed on whichever thread configures the filter; Process runs on the
// audio thread.
#include <cmath>
#include <numbers>

namespace engine {

struct BiquadCoefficients {
  float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;

  // Butterworth sections (q = 1/sqrt(2)), bilinear transform with prewarping.
  static BiquadCoefficients LowPass(double cutoffHz, double sampleRate, double q = std::numbers::sqrt2 / 2);
  static BiquadCoefficients HighPass(double cutoffHz, double sampleRate, double q = std::numbers::sqrt2 / 2);
  // The second-order allpass that a fourth-order Linkwitz-Riley low plus high pair sums to.
  static BiquadCoefficients AllPass(double cutoffHz, double sampleRate, double q = std::numbers::sqrt2 / 2);
};

struct Biquad {
  BiquadCoefficients c;
  float s1 = 0, s2 = 0;

  // audio thread
  float Process(float x) noexcept {
    const float y = c.b0 * x + s1;
    s1 = c.b1 * x - c.a1 * y + s2;
    s2 = c.b2 * x - c.a2 * y;
    return y;
  }
  void Reset() noexcept { s1 = s2 = 0; }
  // State as if the input had been `value` for ever (the filters used here pass DC unchanged or
  // block it; this primes the low-pass ones).
  void Prime(float value) noexcept {
    const float y = value * (c.b0 + c.b1 + c.b2) / (1.0f + c.a1 + c.a2);
    s1 = y - c.b0 * value;
    s2 = c.b2 * value - c.a2 * y;
  }
};

inline BiquadCoefficients BiquadCoefficients::LowPass(double cutoffHz, double sampleRate, double q) {
  const double k = std::tan(std::numbers::pi * cutoffHz / sampleRate);
  const double norm = 1.0 / (1.0 + k / q + k * k);
  BiquadCoefficients c;
  c.b0 = float(k * k * norm);
  c.b1 = float(2.0 * k * k * norm);
  c.b2 = c.b0;
  c.a1 = float(2.0 * (k * k - 1.0) * norm);
  c.a2 = float((1.0 - k / q + k * k) * norm);
  return c;
}

inline BiquadCoefficients BiquadCoefficients::HighPass(double cutoffHz, double sampleRate, double q) {
  const double k = std::tan(std::numbers::pi * cutoffHz / sampleRate);
  const double norm = 1.0 / (1.0 + k / q + k * k);
  BiquadCoefficients c;
  c.b0 = float(norm);
  c.b1 = float(-2.0 * norm);
  c.b2 = c.b0;
  c.a1 = float(2.0 * (k * k - 1.0) * norm);
  c.a2 = float((1.0 - k / q + k * k) * norm);
  return c;
}

inline BiquadCoefficients BiquadCoefficients::AllPass(double cutoffHz, double sampleRate, double q) {
  const double k = std::tan(std::numbers::pi * cutoffHz / sampleRate);
  const double norm = 1.0 / (1.0 + k / q + k * k);
  BiquadCoefficients c;
  c.b0 = float((1.0 - k / q + k * k) * norm);
  c.b1 = float(2.0 * (k * k - 1.0) * norm);
  c.b2 = 1.0f;
  c.a1 = c.b1;
  c.a2 = c.b0;
  return c;
}

}  // namespace engine
