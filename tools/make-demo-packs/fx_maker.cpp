/*
 * Renders stereo transition effects sample by sample from seeded noise. Progress x runs from 0 to
 * just under 1 over the buffer and drives the envelopes and filter sweeps, except in Impact, which
 * works in seconds. Sweep, Riser and Downlifter draw separate noise for left and right, while
 * Impact writes one signal to both. FadeEnds comes last so that the ends reach zero.
 */
#include "fx_maker.h"

#include <cmath>

#include "rng.h"
#include "svf_filter.h"

namespace demo_packs {
namespace {

constexpr float kTwoPi = 6.28318531f;
constexpr float kSr = static_cast<float>(kSampleRate);

// The ramps are cut to the buffer's length, so short or empty buffers stay in bounds.
void FadeEnds(StereoBuffer& b, size_t in, size_t out) {
  size_t n = b.Frames();
  in = std::min(in, n);
  out = std::min(out, n);
  for (size_t i = 0; i < in; ++i) {
    float g = static_cast<float>(i) / in;
    b.left[i] *= g;
    b.right[i] *= g;
  }
  for (size_t i = 0; i < out; ++i) {
    float g = static_cast<float>(i) / out;
    b.left[n - 1 - i] *= g;
    b.right[n - 1 - i] *= g;
  }
}

}  // namespace

StereoBuffer FxMaker::Sweep(float seconds, float fromHz, float toHz, float resonance, uint64_t seed) {
  StereoBuffer b;
  b.Resize(static_cast<size_t>(seconds * kSr));
  Rng rng(seed);
  SvfFilter fl(SvfFilter::Mode::BandPass), fr(SvfFilter::Mode::BandPass);
  const size_t n = b.Frames();
  for (size_t i = 0; i < n; ++i) {
    float x = static_cast<float>(i) / n;
    // Retuning every 32 samples saves work, and since 0 counts, the filters are set before their
    // first Process.
    if (i % 32 == 0) {
      // A geometric sweep covers equal octaves in equal time: from 200 to 3200 Hz the midpoint is
      // 800 Hz. Both frequencies must be above zero.
      float hz = fromHz * std::pow(toHz / fromHz, x);
      fl.Set(hz, resonance);
      fr.Set(hz * 1.03f, resonance);
    }
    // The 0.6 power moves the peak of the half sine forward, to about 31% of the length.
    float env = std::sin(3.14159265f * std::pow(x, 0.6f));
    b.left[i] = fl.Process(rng.Bipolar()) * env;
    b.right[i] = fr.Process(rng.Bipolar()) * env;
  }
  FadeEnds(b, 64, 256);
  return b;
}

StereoBuffer FxMaker::Riser(float seconds, uint64_t seed) {
  StereoBuffer b;
  b.Resize(static_cast<size_t>(seconds * kSr));
  Rng rng(seed);
  SvfFilter fl(SvfFilter::Mode::BandPass), fr(SvfFilter::Mode::BandPass), tone;
  const size_t n = b.Frames();
  float phaseA = 0.0f, phaseB = 0.37f;
  for (size_t i = 0; i < n; ++i) {
    float x = static_cast<float>(i) / n;
    if (i % 32 == 0) {
      // Climbs from 250 Hz towards 10000 Hz, passing about 1581 Hz halfway.
      float hz = 250.0f * std::pow(40.0f, x);
      fl.Set(hz, 0.55f);
      fr.Set(hz * 1.05f, 0.55f);
      tone.Set(600.0f + 9000.0f * x * x, 0.2f);
    }
    float env = x * x;
    // The saws rise two octaves, from 110 towards 440 Hz; the second runs 0.7% sharp, so the pair
    // beats.
    float pitch = 110.0f * std::pow(4.0f, x);
    phaseA += pitch / kSr;
    phaseB += pitch * 1.007f / kSr;
    phaseA -= std::floor(phaseA);
    phaseB -= std::floor(phaseB);
    float saw = tone.Process((2.0f * phaseA - 1.0f) + (2.0f * phaseB - 1.0f)) * 0.25f;
    b.left[i] = (fl.Process(rng.Bipolar()) * 0.9f + saw) * env;
    b.right[i] = (fr.Process(rng.Bipolar()) * 0.9f + saw) * env;
  }
  // The envelope is loudest at the very end, so this short fade is what prevents a click there.
  FadeEnds(b, 64, 64);
  return b;
}

StereoBuffer FxMaker::Downlifter(float seconds, uint64_t seed) {
  StereoBuffer b;
  b.Resize(static_cast<size_t>(seconds * kSr));
  Rng rng(seed);
  SvfFilter fl(SvfFilter::Mode::BandPass), fr(SvfFilter::Mode::BandPass);
  const size_t n = b.Frames();
  for (size_t i = 0; i < n; ++i) {
    float x = static_cast<float>(i) / n;
    if (i % 32 == 0) {
      // Falls from 7000 Hz towards 200 Hz.
      float hz = 7000.0f * std::pow(1.0f / 35.0f, x);
      fl.Set(hz, 0.5f);
      fr.Set(hz * 0.96f, 0.5f);
    }
    float env = (1.0f - x) * (1.0f - x);
    b.left[i] = fl.Process(rng.Bipolar()) * env;
    b.right[i] = fr.Process(rng.Bipolar()) * env;
  }
  FadeEnds(b, 32, 256);
  return b;
}

StereoBuffer FxMaker::Impact(float seconds, uint64_t seed) {
  StereoBuffer b;
  b.Resize(static_cast<size_t>(seconds * kSr));
  Rng rng(seed);
  SvfFilter low;
  low.Set(1800.0f, 0.1f);
  float phase = 0.0f;
  const size_t n = b.Frames();
  for (size_t i = 0; i < n; ++i) {
    float t = i / kSr;
    // The boom drops from 88 Hz towards 38 Hz.
    phase += (38.0f + 50.0f * std::exp(-t / 0.08f)) / kSr;
    phase -= std::floor(phase);
    // Scaled by the length, so the boom is down to about 5% at the end whatever the duration.
    float boom = std::sin(kTwoPi * phase) * std::exp(-3.0f * t / seconds);
    float burst = low.Process(rng.Bipolar()) * std::exp(-t / 0.12f);
    float v = std::tanh(1.5f * boom + 0.8f * burst);
    b.left[i] = v;
    b.right[i] = v;
  }
  FadeEnds(b, 16, 512);
  return b;
}

}  // namespace demo_packs
