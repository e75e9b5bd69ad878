/*
 * Synthesises one-shot drum sounds in mono. Render seeds a fresh Rng and picks a generator, which
 * shapes oscillators and filtered noise with decaying envelopes and ends with Fade. The
 * constructor renders the drums once into hits_, indexed by enum value, so Hit is a plain look-up.
 * The generators take their noise from the Rng they are given, so adding or reordering draws in
 * one changes its sound.
 */
#include "drum_machine.h"

#include <cmath>

#include "rng.h"
#include "stereo_buffer.h"
#include "svf_filter.h"

namespace demo_packs {
namespace {

constexpr float kTwoPi = 6.28318531f;
constexpr float kSr = static_cast<float>(kSampleRate);

size_t FramesFor(float seconds) { return static_cast<size_t>(seconds * kSr); }

// Decay to -40 dB after `seconds`.
inline float Decay(float t, float seconds) { return std::exp(-4.6f * t / seconds); }

// Short ramps at both ends so no hit starts or stops with a click.
void Fade(std::vector<float>& v) {
  // The ramps shrink with very short buffers, and an empty one skips both loops. Both start at 0,
  // so the first and last samples become silent.
  const size_t in = std::min<size_t>(16, v.size()), out = std::min<size_t>(256, v.size());
  for (size_t i = 0; i < in; ++i) v[i] *= static_cast<float>(i) / in;
  for (size_t i = 0; i < out; ++i) v[v.size() - 1 - i] *= static_cast<float>(i) / out;
}

std::vector<float> Kick(const DrumKit& k, Rng& rng) {
  // The buffer outlasts the -40 dB point a little: a 0.45 s decay gives 0.5375 s.
  std::vector<float> v(FramesFor(k.kickDecay * 1.15f + 0.02f));
  SvfFilter click(SvfFilter::Mode::HighPass);
  click.Set(2500.0f, 0.2f);
  float phase = 0.0f;
  // Dividing by tanh(drive) brings a full-scale body back to 1 whatever the drive, so more drive
  // changes the shape more than the peak.
  const float drive = 1.0f + 4.0f * k.kickDrive, norm = 1.0f / std::tanh(drive);
  for (size_t i = 0; i < v.size(); ++i) {
    float t = i / kSr;
    // The pitch falls exponentially towards kickEndHz. With the defaults it starts at 180 Hz and
    // is near 97 Hz after 0.035 s.
    float f = k.kickEndHz + (k.kickStartHz - k.kickEndHz) * std::exp(-t / k.kickPitchDecay);
    // Summing the phase sample by sample keeps the sine continuous while f changes; sin(2 pi f t)
    // with a moving f would give the wrong pitch.
    phase += f / kSr;
    if (phase >= 1.0f) phase -= 1.0f;
    float body = std::sin(kTwoPi * phase) * Decay(t, k.kickDecay);
    float c = click.Process(rng.Bipolar()) * std::exp(-t / 0.004f) * k.kickClick;
    v[i] = std::tanh((body + c) * drive) * norm * 0.95f;
  }
  Fade(v);
  return v;
}

std::vector<float> Snare(const DrumKit& k, Rng& rng) {
  std::vector<float> v(FramesFor(k.snareNoiseDecay * 1.3f + 0.05f));
  SvfFilter hp(SvfFilter::Mode::HighPass), snap(SvfFilter::Mode::BandPass);
  hp.Set(k.snareNoiseHz, 0.1f);
  snap.Set(5200.0f, 0.3f);
  float p1 = 0.0f, p2 = 0.0f;
  for (size_t i = 0; i < v.size(); ++i) {
    float t = i / kSr;
    // Both tones start 1.4 times too high and settle within a few hundredths of a second, so 190
    // Hz begins at 266 Hz.
    float drop = 1.0f + 0.4f * std::exp(-t / 0.01f);
    p1 += k.snareToneHz * drop / kSr;
    p2 += k.snareToneHz * 1.6f * drop / kSr;
    float body = (std::sin(kTwoPi * p1) + 0.5f * std::sin(kTwoPi * p2)) * Decay(t, 0.12f) * k.snareBody;
    // One noise value feeds both filters, so the snap and the longer noise tail come from the same
    // source.
    float n = rng.Bipolar();
    float noise = hp.Process(n) * Decay(t, k.snareNoiseDecay);
    float s = snap.Process(n) * Decay(t, 0.03f) * k.snareSnap;
    v[i] = std::tanh(1.4f * (body + noise * 0.9f + s));
  }
  Fade(v);
  return v;
}

std::vector<float> Clap(const DrumKit& k, Rng& rng) {
  std::vector<float> v(FramesFor(k.clapDecay + 0.06f));
  SvfFilter bp(SvfFilter::Mode::BandPass), hp(SvfFilter::Mode::HighPass);
  bp.Set(k.clapHz, 0.45f);
  hp.Set(600.0f, 0.0f);
  // Three bursts with a 3.5 ms decay, then a fourth start at 31 ms that carries the long tail.
  // Taking the maximum instead of the sum keeps the envelope at 1 or below where they overlap.
  const float bursts[] = {0.0f, 0.011f, 0.021f, 0.031f};
  for (size_t i = 0; i < v.size(); ++i) {
    float t = i / kSr;
    float env = 0.0f;
    for (int b = 0; b < 3; ++b)
      if (t >= bursts[b]) env = std::max(env, std::exp(-(t - bursts[b]) / 0.0035f));
    if (t >= bursts[3]) env = std::max(env, Decay(t - bursts[3], k.clapDecay));
    v[i] = std::tanh(2.2f * hp.Process(bp.Process(rng.Bipolar())) * env);
  }
  Fade(v);
  return v;
}

// Six detuned square waves, the classic metallic source of analogue hats and cymbals.
std::vector<float> Metal(const DrumKit& k, Rng& rng, float decay, float bandHz, float highHz, float noiseMix) {
  // Despite the name these are base frequencies in Hz; with the 1.7 scale they run from about 349
  // to 1360 Hz.
  static constexpr float kRatios[] = {205.3f, 304.4f, 369.6f, 522.7f, 540.0f, 800.0f};
  std::vector<float> v(FramesFor(decay * 1.1f + 0.02f));
  float phase[6] = {};
  // Random starting phases keep the six squares from stepping together at the first sample.
  for (float& p : phase) p = static_cast<float>(rng.Uniform());
  SvfFilter bp(SvfFilter::Mode::BandPass), hp(SvfFilter::Mode::HighPass), hp2(SvfFilter::Mode::HighPass);
  bp.Set(bandHz, 0.35f);
  // Two identical high-pass filters in series cut the lows more steeply than one.
  hp.Set(highHz, 0.1f);
  hp2.Set(highHz, 0.1f);
  const float scale = 1.7f;
  for (size_t i = 0; i < v.size(); ++i) {
    float t = i / kSr;
    float m = 0.0f;
    for (int o = 0; o < 6; ++o) {
      phase[o] += kRatios[o] * scale / kSr;
      if (phase[o] >= 1.0f) phase[o] -= 1.0f;
      m += phase[o] < 0.5f ? 1.0f : -1.0f;
    }
    // Dividing by 6 keeps the summed squares within -1 to 1 before hatMetal weighs them against
    // the noise.
    float src = k.hatMetal * m / 6.0f + noiseMix * rng.Bipolar();
    float env = Decay(t, decay) * (t < 0.001f ? t / 0.001f : 1.0f);
    v[i] = hp2.Process(hp.Process(bp.Process(src))) * env * 2.2f;
  }
  Fade(v);
  return v;
}

std::vector<float> Rim(const DrumKit& k, Rng& rng) {
  std::vector<float> v(FramesFor(0.08f));
  SvfFilter bp(SvfFilter::Mode::BandPass);
  bp.Set(k.rimHz * 1.5f, 0.4f);
  float p1 = 0.0f, p2 = 0.0f;
  for (size_t i = 0; i < v.size(); ++i) {
    float t = i / kSr;
    // The phases are not wrapped: at the default 1700 Hz the 0.08 s hit reaches about 136 turns,
    // small enough for a float.
    p1 += k.rimHz / kSr;
    p2 += k.rimHz * 0.3f / kSr;
    float tone = (std::sin(kTwoPi * p1) * 0.6f + std::sin(kTwoPi * p2) * 0.5f) * Decay(t, 0.04f);
    v[i] = std::tanh(2.0f * (tone + bp.Process(rng.Bipolar()) * Decay(t, 0.01f)));
  }
  Fade(v);
  return v;
}

std::vector<float> Tom(const DrumKit& k, Rng& rng, float hz) {
  std::vector<float> v(FramesFor(k.tomDecay * 1.1f));
  SvfFilter bp(SvfFilter::Mode::BandPass);
  bp.Set(hz * 3.0f, 0.2f);
  float phase = 0.0f;
  for (size_t i = 0; i < v.size(); ++i) {
    float t = i / kSr;
    // The pitch starts at 1.6 times hz, so a 100 Hz tom begins at 160 Hz and drops.
    phase += hz * (1.0f + 0.6f * std::exp(-t / 0.03f)) / kSr;
    float body = std::sin(kTwoPi * phase) * Decay(t, k.tomDecay);
    v[i] = std::tanh(1.5f * (body + 0.15f * bp.Process(rng.Bipolar()) * Decay(t, 0.05f)));
  }
  Fade(v);
  return v;
}

std::vector<float> Shaker(Rng& rng) {
  std::vector<float> v(FramesFor(0.12f));
  SvfFilter bp(SvfFilter::Mode::BandPass);
  bp.Set(6500.0f, 0.3f);
  for (size_t i = 0; i < v.size(); ++i) {
    float t = i / kSr;
    // Rises for 20 ms, then decays on a clock that starts at the peak, so the two halves meet at
    // 1.
    float env = t < 0.02f ? t / 0.02f : Decay(t - 0.02f, 0.09f);
    v[i] = bp.Process(rng.Bipolar()) * env * 1.5f;
  }
  Fade(v);
  return v;
}

}  // namespace

std::vector<float> DrumMachine::Render(Drum drum, const DrumKit& kit, uint64_t seed) {
  Rng rng(seed);
  switch (drum) {
    case Drum::Kick:
      return Kick(kit, rng);
    case Drum::Snare:
      return Snare(kit, rng);
    case Drum::Clap:
      return Clap(kit, rng);
    case Drum::ClosedHat:
      return Metal(kit, rng, kit.closedHatDecay, kit.hatHz, 6500.0f, 0.35f);
    case Drum::OpenHat:
      return Metal(kit, rng, kit.openHatDecay, kit.hatHz, 6000.0f, 0.35f);
    case Drum::Ride:
      return Metal(kit, rng, 0.9f, 5200.0f, 3500.0f, 0.15f);
    case Drum::Crash:
      return Metal(kit, rng, 1.8f, 7000.0f, 3000.0f, 0.8f);
    case Drum::Rim:
      return Rim(kit, rng);
    case Drum::TomLow:
      return Tom(kit, rng, kit.tomHz);
    case Drum::TomMid:
      return Tom(kit, rng, kit.tomHz * 1.33f);
    case Drum::TomHigh:
      return Tom(kit, rng, kit.tomHz * 1.78f);
    case Drum::Shaker:
      return Shaker(rng);
    // Count only sizes the array; asking for it gives an empty vector.
    case Drum::Count:
      break;
  }
  return {};
}

// Each drum gets a seed derived from its index, so changing the draws of one doesn't disturb the
// others. Reordering the enum does change the seeds.
DrumMachine::DrumMachine(const DrumKit& kit, uint64_t seed) {
  for (int d = 0; d < static_cast<int>(Drum::Count); ++d)
    hits_[d] = Render(static_cast<Drum>(d), kit, SeedOf(seed, static_cast<uint64_t>(d)));
}

}  // namespace demo_packs
