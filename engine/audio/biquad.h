#pragma once
// Second-order IIR section designs (normalised so a0 = 1) for the equaliser and the voice
// filters. Any thread; the filters that run them live with their users.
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
